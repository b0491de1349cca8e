"""The Brindlow binary under test: started, found on screen and stopped, leaving nothing behind."""

import os
import signal
import subprocess
from pathlib import Path
from typing import Optional

from . import x11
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


def started(pid: int) -> Optional[int]:
    """The start time of a live process (None when gone): with the pid, it names one process for sure."""
    try:
        fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    except OSError:
        return None
    return None if fields[0] == "Z" else int(fields[19])


class App:
    def __init__(self, binary: str, logs: Path):
        self.binary, self.logs = binary, Path(logs)
        self.process: Optional[subprocess.Popen] = None
        self.helpers = {}
        self.runs = 0

    def start(self, *args: str) -> "App":
        self.logs.mkdir(parents=True, exist_ok=True)
        self.runs += 1
        with open(self.logs / f"app-{self.runs}.out", "ab") as out:
            self.process = subprocess.Popen([self.binary, *args], stdout=out, stderr=subprocess.STDOUT)
        return self

    @property
    def pid(self) -> int:
        return self.process.pid

    def running(self) -> bool:
        return self.process is not None and self.process.poll() is None

    def again(self, *args: str, timeout: float = 20) -> int:
        """Runs the binary a second time, as activating the application does; returns its status."""
        self.runs += 1
        with open(self.logs / f"app-{self.runs}.out", "ab") as out:
            second = subprocess.Popen([self.binary, *args], stdout=out, stderr=subprocess.STDOUT)
        try:
            return second.wait(timeout)
        except subprocess.TimeoutExpired:
            second.kill()
            second.wait()
            raise AssertionError("a second start of the binary did not hand over to the running one")

    def window(self, timeout: float = 60) -> int:
        """The main window once it is on screen."""
        def shown():
            self._note_helpers()
            return self.running() and x11.windows(self.pid)
        return wait_for(shown, timeout, "the app's window to be shown")[0]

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
            raise AssertionError(f"no window titled {expected!r} within {timeout:g} s; titles seen: {seen}")

    def _note_helpers(self):
        for pid in descendants(self.pid):
            self.helpers.setdefault(pid, started(pid))

    def wait_exit(self, timeout: float = 20) -> int:
        self._note_helpers()
        return self.process.wait(timeout)

    def stop(self, timeout: float = 10):
        """Ends the app (if still running) and every helper process it started, by PID."""
        if self.process is None:
            return
        if self.running():
            self._note_helpers()
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        for pid in self.leftovers():
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        self.helpers.clear()

    def leftovers(self) -> list:
        """Helper processes of this app still running (after it ended, there should be none)."""
        return [pid for pid, start in self.helpers.items() if start is not None and started(pid) == start]
