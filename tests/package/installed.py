#!/usr/bin/python3
"""The installed package on a desktop: the app starts from its desktop entry's Exec line under a
virtual display, shows its window (a release build reaches no server here: the load-failure page),
names its window's class as the entry says, and quits with Ctrl+Q leaving nothing behind; the bus
starts it from its D-Bus service file as a launcher that activates over D-Bus does; `--version`
answers.

    /usr/bin/python3 tests/package/installed.py --entry /usr/share/applications/ID.desktop --version V \
        --artifacts DIR

Runs in a sealed session of the e2e runner (temp HOME and XDG folders, own Xvfb), inside a session
bus of the standard configuration: the installed service file is under test, so the bus must read
the system's service folders. Exit status 0 when every check passed."""

import argparse
import os
import shlex
import shutil
import subprocess
import sys
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e"))

import run  # noqa: E402
from harness import session, x11  # noqa: E402
from harness.app import App, descendants, started  # noqa: E402
from harness.settings import PYTHON  # noqa: E402
from harness.wait import wait_for  # noqa: E402


def options(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--entry", required=True, help="the installed desktop entry")
    parser.add_argument("--version", required=True, help="the version the package carries")
    parser.add_argument("--artifacts", required=True,
                        help="screenshots, the app's output and the session's log go here")
    parser.add_argument("--inner", action="store_true", help=argparse.SUPPRESS)
    return parser.parse_args(argv)


def entry_keys(path: Path) -> dict:
    keys, group = {}, ""
    for line in path.read_text().splitlines():
        if line.startswith("["):
            group = line
        elif group == "[Desktop Entry]" and "=" in line and not line.startswith("#"):
            key, value = line.split("=", 1)
            keys[key.strip()] = value.strip()
    return keys


def command_of(exec_line: str) -> list:
    """The Exec line as a launcher runs it with no address: its field codes dropped."""
    return [word for word in shlex.split(exec_line) if not (len(word) == 2 and word.startswith("%"))]


def wm_class(window: int) -> list:
    said = subprocess.run(["xprop", "-id", str(window), "WM_CLASS"], capture_output=True, text=True).stdout
    _, found, value = said.partition(" = ")
    return [name.strip().strip('"') for name in value.split(",")] if found else []


def page_spread(window: int, shot: Path) -> float:
    """How much the window's content below its menu bar varies: 0 while the page is blank."""
    size = x11.geometry(window)
    x11.screenshot(shot)
    below_menu = 40
    said = subprocess.run(["convert", str(shot), "-crop",
                           f"{size['width']}x{size['height'] - below_menu}+{size['x']}+{size['y'] + below_menu}",
                           "-colorspace", "Gray", "-format", "%[fx:standard_deviation]", "info:"],
                          capture_output=True, text=True)
    return float(said.stdout.strip() or 0)


def owner_pid(name: str) -> int:
    said = subprocess.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                           "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.GetConnectionUnixProcessID",
                           name], capture_output=True, text=True)
    return int(said.stdout.strip().strip("(),").split()[-1].rstrip(",")) if said.returncode == 0 else 0


REPORT = "checks.txt"


class Report:
    """Where the inner part writes its checks, one line each, for the outer part to show: the
    session's own output (the bus, the services it starts) goes to a log."""
    path = Path(REPORT)


def check(failures: list, what: str, ok: bool, detail: str = ""):
    line = f"{'ok  ' if ok else 'FAIL'} {what}" + (f": {detail}" if detail and not ok else "")
    with open(Report.path, "a") as report:
        report.write(line + "\n")
    if not ok:
        failures.append(what)


def quit_with_ctrl_q(pid: int, window: int, failures: list, how: str):
    """Ctrl+Q ends the app with nothing of it left running (the bus, not this runner, may be the one
    to reap what ended)."""
    helpers = {p: started(p) for p in descendants(pid)}
    x11.keys(window, "ctrl+q")
    try:
        wait_for(lambda: started(pid) is None, 20, "the app to end")
        ended = True
    except AssertionError:
        ended = False
    check(failures, f"{how}: Ctrl+Q ends it", ended)
    running = lambda: [p for p, start in helpers.items() if start is not None and started(p) == start]  # noqa: E731
    try:
        wait_for(lambda: not running(), 30, "the engine's helper processes to end")
    except AssertionError:
        pass
    check(failures, f"{how}: no helper process outlives it", not running(), str(running()))


def from_the_entry(args, failures: list):
    entry = Path(args.entry)
    keys = entry_keys(entry)
    command = command_of(keys["Exec"])
    found = shutil.which(command[0])
    check(failures, f"the entry's command {command} is found on the PATH", found is not None, os.environ["PATH"])
    if not found:
        return
    app = App(command[0], Path(args.artifacts))
    app.start(*command[1:])
    try:
        window = app.window(90)
        title = app.wait_title("Brindlow", 60)
        check(failures, "its window shows, titled Brindlow", title == window)
        shot = Path(args.artifacts) / "installed-window.png"
        try:
            wait_for(lambda: page_spread(window, shot) > 0.005, 60, "the page to be drawn", 0.5)
            drawn = True
        except AssertionError:
            drawn = False
        check(failures, "it draws a page (here the load-failure page: the release build reaches no server)", drawn)
        check(failures, "its window's class is the entry's StartupWMClass",
              wm_class(window) == [keys["StartupWMClass"]] * 2, f"{wm_class(window)} against {keys['StartupWMClass']}")
        quit_with_ctrl_q(app.pid, window, failures, "started from the entry")
        check(failures, "started from the entry: it exits with status 0", app.wait_exit(10) == 0, app.state())
    finally:
        app.stop()


def over_dbus(args, failures: list):
    app_id = Path(args.entry).stem
    path = "/" + app_id.replace(".", "/").replace("-", "_")
    activated = subprocess.run(["gdbus", "call", "--session", "--dest", app_id, "--object-path", path, "--method",
                                "org.freedesktop.Application.Activate", "{}"], capture_output=True, text=True,
                               timeout=60)
    check(failures, "the bus starts the app from its service file and it takes Activate", activated.returncode == 0,
          activated.stderr.strip())
    pid = owner_pid(app_id) if activated.returncode == 0 else 0
    if not pid:
        return
    window = wait_for(lambda: x11.windows(pid), 60, "the window of the app the bus started")[0]
    quit_with_ctrl_q(pid, window, failures, "started by the bus")


def version(args, failures: list):
    said = subprocess.run(["brindlow", "--version"], capture_output=True, text=True, timeout=20)
    check(failures, "brindlow --version answers with the package's version",
          said.returncode == 0 and said.stdout.startswith(f"Brindlow {args.version}"),
          f"status {said.returncode}, {said.stdout!r}")


def inner(args) -> int:
    Report.path = Path(args.artifacts) / REPORT
    session.become_subreaper()
    failures = []
    try:
        from_the_entry(args, failures)
        over_dbus(args, failures)
        version(args, failures)
    finally:
        session.end_leftovers()
    return 1 if failures else 0


def outer(args) -> int:
    # The session runs in a folder of its own: the inner part gets the folder's full path.
    artifacts = Path(args.artifacts).resolve()
    args.artifacts = str(artifacts)
    artifacts.mkdir(parents=True, exist_ok=True)
    (artifacts / REPORT).unlink(missing_ok=True)
    inner_command = [PYTHON, str(Path(__file__).resolve()), "--inner", "--entry", args.entry,
                     "--version", args.version, "--artifacts", args.artifacts]
    sealed_args = run.parser("").parse_args(["--app", shutil.which("brindlow") or "", "--artifacts", args.artifacts])
    # What the bus and the services it starts say goes to a log, shown when a check failed.
    log = artifacts / "session.log"
    with open(log, "wb") as said:
        status = run.sealed(sealed_args, "installed", inner_command, standard_bus=True, output=said)
    if (artifacts / REPORT).exists():
        print((artifacts / REPORT).read_text(), end="")
    if status != 0:
        print(log.read_text(errors="replace")[-4000:], file=sys.stderr)
    return status


def main(argv) -> int:
    args = options(argv)
    return inner(args) if args.inner else outer(args)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
