"""Hostile poll replies and a page that takes its process down, on the real binary. Each row says what
the hostile side does; nothing comes of it: no window, no browser address, no notification, the app's
memory stays bounded, and afterwards the app still polls and answers with a notification of new mail.
The hostile answers are the stand-in's (/hostile/poll); the page that crashes is played by this test,
which kills the app's web processes each time the page is asked for."""

import os
import signal
import time
from dataclasses import dataclass, field
from pathlib import Path
from typing import Callable

from harness.app import web_processes
from harness.polling import MAIL, TICK_WAIT, PollingCase, query
from harness.wait import wait_for

MIB = 1024 * 1024


def memory(pid: int, name: str) -> int:
    """A memory figure of the process's status (VmHWM: its peak resident size; VmRSS: now), in bytes."""
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith(name + ":"):
            return int(line.split()[1]) * 1024
    raise AssertionError(f"no {name} in the status of {pid}")


@dataclass
class Hostile:
    name: str
    endpoint: str
    mode: str
    # What the row checks while the hostile answers come, given the test and the log mark before them.
    check: Callable
    options: dict = field(default_factory=dict)
    across: bool = False
    # Switched on before the app starts: a server that never lets the app prime its cursors.
    from_start: bool = False


class HostileServers(PollingCase):
    # ---- the rows' checks
    def polls_of(self, row: Hostile, since: int) -> list:
        return self.notices(since) if row.across else self.polls(MAIL, since)

    def wait_polls_of(self, row: Hostile, count: int, since: int, timeout: float = None) -> list:
        return wait_for(lambda: len(self.polls_of(row, since)) >= count and self.polls_of(row, since),
                        timeout or TICK_WAIT + 5 * count, f"{count} more requests of {row.endpoint}")

    def keep_figures(self, row: Hostile, **figures: int):
        """Writes what a row measured (bytes) to memory.txt among the test's artifacts."""
        with open(self.artifacts / "memory.txt", "a") as out:
            out.write(f"{row.name}: " + ", ".join(f"{k} {v / MIB:.1f} MiB" for k, v in figures.items()) + "\n")

    def later_polls_carry_the_newest_wait_ids(self, row: Hostile, mark: int):
        handed = self.wait_polls_of(row, 1, mark)[0]["seq"]  # the request the long list answered
        later = self.wait_polls_of(row, 1, handed)
        listed = row.options["count"]  # the ids 1 to count
        self.assertEqual(query(later[0])["wait"], ",".join(str(n) for n in range(listed - 199, listed + 1)))

    def peak_memory_stays_put(self, row: Hostile, mark: int):
        peak = memory(self.app.pid, "VmHWM")
        # A request goes out once the one before it was answered: two swelling replies are taken by then.
        # (Taking one whole takes seconds: the time allowed leaves room for that.)
        self.wait_polls_of(row, 3, mark, timeout=120)
        grown = memory(self.app.pid, "VmHWM") - peak
        self.keep_figures(row, peak_before=peak, peak_grown=grown)
        self.assertLess(grown, 64 * MIB, f"the peak grew by {grown / MIB:.0f} MiB on two swelling replies")

    def least_memory_between(self, row: Hostile, since: int, first: int, last: int) -> int:
        """The least resident size of the app from its `first` to its `last` request after `since`: what it
        keeps between replies, without the passing cost of taking one in."""
        self.wait_polls_of(row, first, since)
        sizes = []

        def sampled():
            sizes.append(memory(self.app.pid, "VmRSS"))
            return len(self.polls_of(row, since)) >= last
        wait_for(sampled, TICK_WAIT + 5 * (last - first), f"{last} requests of {row.endpoint}")
        return min(sizes)

    def memory_stops_growing(self, row: Hostile, mark: int):
        # Only what the latest reply lists, and a bounded number of older keys, stay remembered: ten more
        # floods of 35 000 keys, which would add over 30 MiB if every key stayed, leave it where it was.
        before = self.least_memory_between(row, mark, 2, 3)
        after = self.least_memory_between(row, mark, 12, 13)
        grown = after - before
        self.keep_figures(row, least_resident_after_2=before, least_resident_after_12=after, grown=grown)
        self.assertLess(grown, 12 * MIB, f"memory kept grew by {grown / MIB:.0f} MiB over ten more floods "
                                         f"({before / MIB:.0f} to {after / MIB:.0f} MiB)")

    ROWS = (
        Hostile("a mail reply with 100 000 wait ids", "mail", "wait", later_polls_carry_the_newest_wait_ids,
                {"times": 1, "count": 100_000}),
        Hostile("a gzip bomb answers the mail check", "mail", "bomb", peak_memory_stays_put),
        Hostile("a gzip bomb answers the notices", "notices", "bomb", peak_memory_stays_put, across=True),
        Hostile("35 000 new notice keys with each mail reply", "mail", "notice-flood", memory_stops_growing,
                from_start=True),
    )

    # ---- a row from start to end
    def start_on(self, row: Hostile):
        if not row.across:
            return self.start_app()
        self.standin.enable_commands()
        self.start_app()
        # A cookie for the whole company-site domain, as a signed-in session has, and acme's site shown.
        acme = self.company_host("acme")
        self.standin.command("navigate", url=f"https://{acme}/_standin/cookie?name=shared&shared=1")
        return self.app.wait_title("Acme · Brindlow")

    def hostile(self, row: Hostile, **switch):
        self.standin.control("POST", "/hostile/poll", {"endpoint": row.endpoint, **switch})

    def run_row(self, row: Hostile):
        self.standin.reset()
        self.desktop.reset()
        self.browser.clear()
        if row.from_start:
            self.hostile(row, mode=row.mode, **row.options)
        window = self.start_on(row)
        self.hide_window(window)
        if not row.from_start:
            self.wait_polls_of(row, 1, 0)  # the cursors primed
        mark = self.standin.mark()
        if not row.from_start:
            self.hostile(row, mode=row.mode, **row.options)
        row.check(self, row, mark)

        self.assertEqual(self.desktop.notifications(), [], "the hostile replies were announced")
        after = self.standin.mark()
        self.hostile(row)
        if row.from_start:
            self.wait_polls_of(row, 1, after)  # the cursors primed at last
        site = {"company": "globex"} if row.across else {}
        self.add(**site, mail=[{"who": "Ada Lovelace", "subject": "Still here?"}])
        note = self.wait_notifications(1)[0]
        self.assertEqual(note["summary"], "Ada Lovelace")
        self.assertEqual(self.app.visible_windows(), [], "a window opened")
        self.assertEqual(self.browser.addresses(), [], "the browser was asked to open something")

    def test_hostile_poll_replies_change_nothing_and_polling_goes_on(self):
        for row in self.ROWS:
            with self.subTest(row.name):
                try:
                    self.run_row(row)
                finally:
                    self.app.stop()

    # ---- the page's process
    def test_a_page_that_takes_its_process_down_is_loaded_again_ever_more_slowly(self):
        self.start_app()
        mark = self.standin.mark()
        started = time.monotonic()
        # The page shown "crashes" now, and so does every load of it for the next 16 seconds.
        loads, answered = [], set()
        for pid in web_processes(self.app.pid):
            os.kill(pid, signal.SIGKILL)
        while time.monotonic() - started < 16:
            for request in self.home_requests(mark):
                if request["seq"] not in answered:
                    answered.add(request["seq"])
                    loads.append(time.monotonic() - started)
                    for pid in web_processes(self.app.pid):
                        os.kill(pid, signal.SIGKILL)
            time.sleep(0.05)

        # Waits of 1, 2, 4 and 8 s between the loads, each after the last death: four loads at most.
        self.assertLessEqual(len(loads), 5, f"loads at {[round(t, 1) for t in loads]} s")
        self.assertGreaterEqual(len(loads), 3, f"loads at {[round(t, 1) for t in loads]} s")
        waits = [b - a for a, b in zip(loads, loads[1:])]
        self.assertEqual(waits, sorted(waits), f"the waits between loads do not grow: {waits}")

        # Once the page stays up, it is back within the longest wait so far, and the app polls on.
        self.app.wait_title(self.home_title, 40)
        back = self.standin.mark()
        self.wait_polls(MAIL, 1, since=back)
        self.assertEqual(self.browser.addresses(), [])
        self.assertEqual(len(self.app.visible_windows()), 1)
