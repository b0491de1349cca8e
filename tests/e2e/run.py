#!/usr/bin/python3
"""Runs one e2e test module in a sealed session.

Outer part: a temp HOME with every XDG folder below it, an Xvfb server on a free display, then the
inner part inside dbus-run-session, so the tests own a private session bus. Inner part: makes itself
the reaper of every process the tests start, runs the module with unittest, and ends whatever is
left. Exit status: 0 passed, 1 failed, 77 when every test was skipped (ctest shows "skipped").
"""

import argparse
import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

sys.dont_write_bytecode = True
HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

from harness.app import descendants, started  # noqa: E402
from harness.settings import ENV_KEY, PYTHON, Settings  # noqa: E402

SKIPPED = 77


def options(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("module", help="test module in tests/e2e, e.g. test_launch")
    parser.add_argument("--app", default="", help="the brindlow binary (empty: not built)")
    parser.add_argument("--artifacts", default=str(HERE.parents[1] / "build" / "e2e-artifacts"))
    parser.add_argument("--proxy", default="", help="BRINDLOW_PROXY the binary was built with")
    parser.add_argument("--ca", default="", help="BRINDLOW_EXTRA_CA the binary was built with")
    parser.add_argument("--site", default="https://app.brindlow.test/")
    parser.add_argument("--app-domain", default="brindlow-sites.test")
    parser.add_argument("--newest-mac", default="https://www.brindlow-maker.test/download/mac.json")
    parser.add_argument("--app-id", default="com.example.Brindlow")
    parser.add_argument("--keep", action="store_true", help="keep the temp HOME for a look afterwards")
    parser.add_argument("--inner", action="store_true", help=argparse.SUPPRESS)
    return parser.parse_args(argv)


def outer(args) -> int:
    temp = Path(tempfile.mkdtemp(prefix=f"brindlow-e2e-{args.module}-"))
    home = temp / "home"
    env = {k: v for k, v in os.environ.items()
           if not k.startswith(("XDG_", "DBUS_", "WAYLAND_", "GTK_", "GDK_", "DESKTOP_"))}
    env.update(HOME=str(home), XDG_CONFIG_HOME=str(home / ".config"), XDG_DATA_HOME=str(home / ".local/share"),
               XDG_CACHE_HOME=str(home / ".cache"), XDG_STATE_HOME=str(home / ".local/state"),
               XDG_RUNTIME_DIR=str(temp / "runtime"), XDG_DATA_DIRS="/usr/local/share:/usr/share",
               XDG_CONFIG_DIRS="/etc/xdg", GTK_A11Y="none", NO_AT_BRIDGE="1", GDK_BACKEND="x11",
               LANG="C.UTF-8", PYTHONDONTWRITEBYTECODE="1")
    for folder in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"):
        Path(env[folder]).mkdir(parents=True, exist_ok=True)
    (home / "Downloads").mkdir()
    (home / ".config" / "user-dirs.dirs").write_text('XDG_DOWNLOAD_DIR="$HOME/Downloads"\n')
    Path(env["XDG_RUNTIME_DIR"]).mkdir(mode=0o700)
    settings = Settings(app=args.app, artifacts=args.artifacts, proxy=args.proxy, ca=args.ca, site=args.site,
                        app_domain=args.app_domain, newest_mac=args.newest_mac, app_id=args.app_id, temp=str(temp))
    env[ENV_KEY] = settings.to_env()

    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
                            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    try:
        with os.fdopen(read) as pipe:
            display = pipe.readline().strip()
        if not display:
            print("e2e: Xvfb did not start", file=sys.stderr)
            return 1
        env["DISPLAY"] = f":{display}"
        inner_args = [PYTHON, str(Path(__file__).resolve()), "--inner", args.module]
        bus = f"--config-file={HERE / 'harness' / 'session-bus.conf'}"
        return subprocess.call(["dbus-run-session", bus, "--", *inner_args], env=env, cwd=str(temp))
    finally:
        xvfb.terminate()
        try:
            xvfb.wait(10)
        except subprocess.TimeoutExpired:
            xvfb.kill()
            xvfb.wait()
        if args.keep:
            print(f"e2e: kept {temp}")
        else:
            shutil.rmtree(temp, ignore_errors=True)


def inner(args) -> int:
    # Orphans of the app (WebKit helpers whose parent died) come back to us, so none outlives the run.
    PR_SET_CHILD_SUBREAPER = 36
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
    try:
        suite = unittest.defaultTestLoader.loadTestsFromName(args.module)
        result = unittest.TextTestRunner(stream=sys.stdout, verbosity=2).run(suite)
    finally:
        end_leftovers()
    if not result.wasSuccessful():
        return 1
    # A class skipped in setUpClass counts one skip and no test run.
    return SKIPPED if result.skipped and result.testsRun <= len(result.skipped) else 0


def end_leftovers():
    pids = {pid: started(pid) for pid in descendants(os.getpid())}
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


def main(argv) -> int:
    args = options(argv)
    return inner(args) if args.inner else outer(args)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
