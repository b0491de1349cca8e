"""Helpers of the fault scenarios: the engine's processes of the app (to kill them), and what must
hold after any fault: the app runs, still polls through its own HTTP client, announces new mail once
and never announces anything twice."""

import collections
import os
import signal
from pathlib import Path

from .app import descendants
from .polling import MAIL, PollingCase
from .wait import wait_for

# The engine's processes by their comm, which the kernel cuts to 15 characters.
WEB_PROCESS = "WebKitWebProces"
NETWORK_PROCESS = "WebKitNetworkPr"


def engine_processes(pid: int, comm: str) -> list:
    """The processes below pid whose comm is `comm`."""
    found = []
    for child in descendants(pid):
        try:
            if Path(f"/proc/{child}/comm").read_text().strip() == comm:
                found.append(child)
        except OSError:
            pass
    return found


def kill_engine(pid: int, comm: str) -> list:
    """Kills (SIGKILL, as a crash would end them) the app's engine processes named `comm`."""
    killed = wait_for(lambda: engine_processes(pid, comm), 30, f"a {comm} below the app")
    for child in killed:
        try:
            os.kill(child, signal.SIGKILL)
        except ProcessLookupError:
            pass
    return killed


class FaultCase(PollingCase):
    """What every fault scenario checks once the fault is over."""

    def assert_nothing_announced_twice(self):
        shown = collections.Counter((n["summary"], n["body"]) for n in self.desktop.notifications())
        self.assertEqual([note for note, times in shown.items() if times > 1], [], "a notification was repeated")

    def assert_still_polls(self, who: str):
        """The app runs, polls on (a mail added now is announced, exactly once: the next tick, with
        the new cursor, announces nothing again), and has announced nothing twice."""
        self.assertTrue(self.app.running(), self.app.state())
        # A notification of an app in front may not show: the window goes, as the user's Ctrl+W does.
        for window in self.app.visible_windows():
            self.hide_window(window)
        self.wait_primed()
        before = len(self.desktop.notifications())
        self.add(mail=[{"who": who, "subject": "After the fault", "snippet": "Still here."}])
        self.wait_notifications(before + 1)
        self.wait_polls(MAIL, 1, since=self.standin.mark())
        self.assertEqual([n["summary"] for n in self.desktop.notifications()[before:]], [who])
        self.assert_nothing_announced_twice()
        self.assertTrue(self.app.running(), self.app.state())
