"""A sealed desktop session for a run: temp HOME and XDG folders, an own Xvfb server, a private
session bus, and the reaping of every process the run started. Used by the e2e runner and by the
whole-app benchmark."""

import ctypes
import fcntl
import os
import signal
import socket
import struct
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


CLONE_NEWNS, CLONE_NEWUSER, CLONE_NEWNET = 0x00020000, 0x10000000, 0x40000000
MS_REC, MS_PRIVATE = 0x4000, 0x40000
X_SOCKETS = Path("/tmp/.X11-unix")


def isolate() -> str:
    """Moves this process, and all it starts from now on, into a network namespace of its own with
    only loopback, up, and gives it a folder of X server sockets of its own. A test build has one
    stand-in proxy port compiled in; in its own namespace every run has that port to itself, so runs
    go side by side. Its own socket folder keeps its X server apart: an X server picks its display
    by the abstract socket it can bind, which is the namespace's, and would then replace the socket
    file of another run's server with the same number. As root the namespaces are made directly;
    otherwise inside a user namespace that maps only the caller's own ids (capabilities there end at
    the next exec, when all is set up). Call it before any thread or child starts.
    Returns "" when done, else why it could not be."""
    libc = ctypes.CDLL(None, use_errno=True)
    uid, gid = os.getuid(), os.getgid()
    try:
        X_SOCKETS.mkdir(mode=0o1777, exist_ok=True)
    except OSError as error:
        return f"making {X_SOCKETS}: {error}"
    wanted = CLONE_NEWNET | CLONE_NEWNS | (0 if uid == 0 else CLONE_NEWUSER)
    if libc.unshare(wanted) != 0:
        return f"unshare: {os.strerror(ctypes.get_errno())}"
    if uid != 0:
        try:
            Path("/proc/self/setgroups").write_text("deny")
            Path("/proc/self/uid_map").write_text(f"{uid} {uid} 1")
            Path("/proc/self/gid_map").write_text(f"{gid} {gid} 1")
        except OSError as error:
            return f"mapping the user namespace's ids: {error}"
    # Mounts made here stay here; then an empty folder of sockets over the shared one.
    if libc.mount(b"none", b"/", None, MS_REC | MS_PRIVATE, None) != 0:
        return f"making the mounts private: {os.strerror(ctypes.get_errno())}"
    if libc.mount(b"tmpfs", str(X_SOCKETS).encode(), b"tmpfs", 0, b"mode=1777") != 0:
        return f"mounting a folder over {X_SOCKETS}: {os.strerror(ctypes.get_errno())}"
    try:
        _loopback_up()
    except OSError as error:
        return f"bringing loopback up: {error}"
    return ""


def _loopback_up():
    """What `ip link set lo up` does (SIOCGIFFLAGS, then SIOCSIFFLAGS with IFF_UP), without iproute2."""
    SIOCGIFFLAGS, SIOCSIFFLAGS, IFF_UP = 0x8913, 0x8914, 0x1
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
        request = struct.pack("16sH22x", b"lo", 0)  # struct ifreq: the name, then the flags
        flags = struct.unpack("16sH22x", fcntl.ioctl(probe, SIOCGIFFLAGS, request))[1]
        fcntl.ioctl(probe, SIOCSIFFLAGS, struct.pack("16sH22x", b"lo", flags | IFF_UP))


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
    """Ends `process` if it still runs: SIGTERM, then SIGKILL after `timeout`. Its exit status, if any."""
    if process is None:
        return None
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
    return process.returncode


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
