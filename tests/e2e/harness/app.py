"""The Brindlow binary under test: started, found on screen and stopped, leaving nothing behind."""

import os
import signal
import subprocess
from pathlib import Path
from typing import Optional

from . import sanitizers, x11
from .wait import wait_for


def descendants(pid: int) -> list:
    """Every process below pid (WebKit's helpers, their sandboxes), deepest last."""
    found, frontier = [], [pid]
    while frontier:
        parent = frontier.pop()
        for task in Path(f"/proc/{parent}/task").glob("*"):
            try:
                children = [int(c) for c in (task / "children").read_text().split()]
            except OSError:
                continue
            found += children
            frontier += children
    return found


def web_processes(pid: int) -> list:
    """The engine's web processes below pid (their comm is cut to 15 characters)."""
    found = []
    for child in descendants(pid):
        try:
            if Path(f"/proc/{child}/comm").read_text().strip() == "WebKitWebProces":
                found.append(child)
        except OSError:
            pass
    return found


def started(pid: int) -> Optional[int]:
    """The start time of a live process (None when gone): with the pid, it names one process for sure."""
    try:
        fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    except OSError:
        return None
    return None if fields[0] == "Z" else int(fields[19])


def unreaped(pid: int) -> bool:
    """True for a process that has ended but whose parent has not reaped it yet (a zombie)."""
    try:
        return Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[0] == "Z"
    except OSError:
        return False


def parent(pid: int) -> int:
    try:
        return int(Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[1])
    except (OSError, ValueError, IndexError):
        return 0


def described(pids) -> list:
    """Each pid with its name and whether it still runs, for failure messages."""
    said = []
    for pid in sorted(pids):
        try:
            name = Path(f"/proc/{pid}/comm").read_text().strip()
        except OSError:
            name = "?"
        said.append(f"{pid} {name}" + (" (ended, unreaped)" if unreaped(pid) else ""))
    return said


def left_by(action, keep_below: int) -> list:
    """Runs action and answers the processes it left below this one (the runner, which reaps every
    orphan of the run): running, or ended and not reaped (zombies), which count as leftovers too.
    What runs below keep_below (the app that stays) is its own."""
    before = set(descendants(os.getpid()))
    action()
    return described(set(descendants(os.getpid())) - before - {keep_below} - set(descendants(keep_below)))


class App:
    def __init__(self, binary: str, logs: Path, sanitizer_runtimes: str = "", app_id: str = ""):
        """`sanitizer_runtimes` (":"-separated) and `app_id`: for a sanitized binary, which is then
        started with the runtimes preloaded for the engine's processes and asked to quit at the end,
        so that its leak check runs."""
        self.binary, self.logs = binary, Path(logs)
        self.runtimes = [p for p in sanitizer_runtimes.split(":") if p]
        self.app_id = app_id
        self.process: Optional[subprocess.Popen] = None
        self.helpers = {}
        self.runs = 0
        self.output: Optional[Path] = None  # what the running process prints goes here
        self.ended = ""  # how the process ended, once stop() has seen it end
        self.env: Optional[dict] = None  # the environment it starts with; the test's own when None

    def start(self, *args: str) -> "App":
        self.logs.mkdir(parents=True, exist_ok=True)
        self.runs += 1
        self.output, self.ended = self.logs / f"app-{self.runs}.out", ""
        with open(self.output, "ab") as out:
            self.process = subprocess.Popen([self.binary, *args], stdout=out, stderr=subprocess.STDOUT,
                                            env=self.environment())
        return self

    def environment(self, more: dict = None) -> dict:
        """What the binary starts with: the test's environment, or the one set in `env`, and `more`."""
        env = {**(self.env or os.environ), **(more or {})}
        return sanitizers.app_environment(env, self.runtimes) if self.runtimes else env

    @property
    def pid(self) -> int:
        return self.process.pid

    def running(self) -> bool:
        return self.process is not None and self.process.poll() is None

    def again(self, *args: str, timeout: float = 20, env: dict = None) -> int:
        """Runs the binary a second time, as activating the application does; returns its status.
        `env`: more environment for that start (a launcher's DESKTOP_STARTUP_ID, say)."""
        self.runs += 1
        with open(self.logs / f"app-{self.runs}.out", "ab") as out:
            second = subprocess.Popen([self.binary, *args], stdout=out, stderr=subprocess.STDOUT,
                                      env=self.environment(env))
        try:
            return second.wait(timeout)
        except subprocess.TimeoutExpired:
            second.kill()
            second.wait()
            raise AssertionError("a second start of the binary did not hand over to the running one")

    def window(self, timeout: float = 60) -> int:
        """The main window once it is on screen; fails at once when the app has ended instead."""
        def shown():
            self._note_helpers()
            if not self.running():
                raise AssertionError(f"the app ended before its window was shown: {self.state()}")
            return x11.windows(self.pid)
        try:
            return wait_for(shown, timeout, "the app's window to be shown")[0]
        except AssertionError as failure:
            if "timed out" not in str(failure):
                raise
            raise AssertionError(f"{failure}; {self.state()}") from None

    def state(self) -> str:
        """Whether the app runs or how it ended, with the end of what it printed: for failure messages."""
        if self.process is None:
            return "the app was not started"
        code = self.process.poll()
        said = self.output_tail()
        how = "it still runs" if code is None else f"it exited with status {code}"
        return f"{how}; its output ends: {said!r}" if said else f"{how}; it printed nothing"

    def output_tail(self, size: int = 600) -> str:
        try:
            return self.output.read_bytes()[-size:].decode(errors="replace").strip()
        except (AttributeError, OSError):
            return ""

    def visible_windows(self) -> list:
        return x11.windows(self.pid) if self.running() else []

    def wait_title(self, expected: str, timeout: float = 60) -> int:
        def titled():
            for window in self.visible_windows():
                if x11.title(window) == expected:
                    return window
            return None
        try:
            return wait_for(titled, timeout, f"a window titled {expected!r}")
        except AssertionError:
            seen = [x11.title(w) for w in self.visible_windows()]
            raise AssertionError(f"no window titled {expected!r} within {timeout:g} s; titles seen: {seen}; "
                                 f"{self.state()}")

    def _note_helpers(self):
        for pid in descendants(self.pid):
            self.helpers.setdefault(pid, started(pid))

    def wait_exit(self, timeout: float = 20) -> int:
        self._note_helpers()
        return self.process.wait(timeout)

    def stop(self, timeout: float = 10) -> str:
        """Ends the app (if still running) and every helper process it started, by PID. Says how it ended,
        also in app-N.exit beside its output."""
        if self.process is None:
            return ""
        if self.ended:
            return self.ended
        if self.running():
            self._note_helpers()
            if self.runtimes and self._quit():
                ended = f"quit when the harness chose Quit Brindlow, status {self.process.returncode}"
            else:
                self.process.send_signal(signal.SIGTERM)
                try:
                    self.process.wait(timeout)
                    ended = f"ended on SIGTERM from the harness, status {self.process.returncode}"
                except subprocess.TimeoutExpired:
                    self.process.kill()
                    self.process.wait()
                    ended = f"killed: still running {timeout:g} s after SIGTERM"
        else:
            ended = f"had exited by itself, status {self.process.returncode}"
        self.ended = ended
        self.output.with_suffix(".exit").write_text(ended + "\n")
        if self.runtimes:
            # The engine's processes end by themselves once the app is gone, and check for leaks as they go.
            try:
                wait_for(lambda: not self.leftovers(), 30, "the engine's processes to end")
            except AssertionError:
                pass
        for pid in self.leftovers():
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        self.helpers.clear()
        return ended

    def _quit(self, timeout: float = 60) -> bool:
        """Chooses Quit Brindlow through the exported menu, as a sanitized app must end for its leak check
        to run (a signal ends it without one); True once it has ended."""
        from .menus import ExportedMenu, GLib  # GObject introspection only where a sanitized app runs

        menu = ExportedMenu(self.app_id)
        try:
            menu.activate(menu.action_for("Quit Brindlow", timeout=10))
        except AssertionError:
            return False
        except GLib.Error:
            pass  # the app may end before its reply goes out
        try:
            self.process.wait(timeout)
            return True
        except subprocess.TimeoutExpired:
            return False

    def leftovers(self) -> list:
        """Helper processes of this app still running (after it ended, there should be none), and those
        that ended but that a parent of ours never reaped (zombies count). An orphan that ended is this
        runner's to reap, as init would: it is reaped here and is no leftover."""
        left = []
        for pid, start in self.helpers.items():
            if start is not None and started(pid) == start:
                left.append(pid)
            elif unreaped(pid):
                if parent(pid) != os.getpid():
                    left.append(pid)
                    continue
                try:
                    os.waitpid(pid, os.WNOHANG)
                except ChildProcessError:
                    pass
        return left
