"""A sealed desktop session for a run: temp HOME and XDG folders, an own Xvfb server, a private
session bus, and the reaping of every process the run started. Used by the e2e runner and by the
whole-app benchmark."""

import ctypes
import os
import signal
import subprocess
import time
from pathlib import Path

from .app import descendants, started

BUS_CONFIG = Path(__file__).resolve().parent / "session-bus.conf"


def sealed_env(temp: Path) -> dict:
    """The environment with HOME and every XDG folder inside temp and nothing of the user's session."""
    home = temp / "home"
    env = {k: v for k, v in os.environ.items()
           if not k.startswith(("XDG_", "DBUS_", "WAYLAND_", "GTK_", "GDK_", "GSK_", "DESKTOP_", "DISPLAY"))}
    env.update(HOME=str(home), XDG_CONFIG_HOME=str(home / ".config"), XDG_DATA_HOME=str(home / ".local/share"),
               XDG_CACHE_HOME=str(home / ".cache"), XDG_STATE_HOME=str(home / ".local/state"),
               XDG_RUNTIME_DIR=str(temp / "runtime"), XDG_DATA_DIRS="/usr/local/share:/usr/share",
               XDG_CONFIG_DIRS="/etc/xdg", GTK_A11Y="none", NO_AT_BRIDGE="1", GDK_BACKEND="x11",
               LANG="C.UTF-8", PYTHONDONTWRITEBYTECODE="1")
    for folder in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"):
        Path(env[folder]).mkdir(parents=True, exist_ok=True)
    (home / "Downloads").mkdir(exist_ok=True)
    (home / ".config" / "user-dirs.dirs").write_text('XDG_DOWNLOAD_DIR="$HOME/Downloads"\n')
    Path(env["XDG_RUNTIME_DIR"]).mkdir(mode=0o700, exist_ok=True)
    return env


def start_xvfb(width: int = 1600, height: int = 1000):
    """An Xvfb server on a free display: (process, ":N"), or (None, "") when it did not start."""
    read, write = os.pipe()
    # -noreset: by default the server resets whenever its last client leaves, and a client that connects
    # during the reset is turned away ("cannot open display"). Between tests the last client is often a
    # screenshot or an xdotool call, so the app started next would exit at once, about one start in 40.
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", f"{width}x{height}x24",
                             "-nolisten", "tcp", "-noreset"], pass_fds=(write,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as pipe:
        display = pipe.readline().strip()
    if not display:
        stop(xvfb)
        return None, ""
    return xvfb, f":{display}"


def on_private_bus(command: list) -> list:
    """The command, run inside its own session bus that starts no services by itself."""
    return ["dbus-run-session", f"--config-file={BUS_CONFIG}", "--", *command]


def stop(process: subprocess.Popen, timeout: float = 10):
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def become_subreaper():
    """Orphans of what we start (engine helpers whose parent died) come back to this process."""
    PR_SET_CHILD_SUBREAPER = 36
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)


def end_leftovers(keep: set = frozenset()):
    """Ends every process still below this one, by PID, except `keep` and what runs below those:
    politely first, then for sure."""
    spared = set(keep)
    for pid in keep:
        spared.update(descendants(pid))
    pids = {pid: started(pid) for pid in descendants(os.getpid()) if pid not in spared}
    for pid in pids:
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline and any(started(p) == s for p, s in pids.items() if s is not None):
        time.sleep(0.1)
    for pid, start in pids.items():
        if start is not None and started(pid) == start:
            os.kill(pid, signal.SIGKILL)
    for pid in pids:
        try:
            os.waitpid(pid, os.WNOHANG)
        except ChildProcessError:
            pass
