"""Faults of the desktop around the app: a notification server that takes calls and never answers,
and one that never says a notification closed; fifty second starts in a row; the wall clock jumping
forward and back under the running app (libfaketime moves the app's wall clock, and its engine's,
while the monotonic clock its timers run on goes on). After each the app runs, polls, announces new
mail once and nothing twice."""

import os
from pathlib import Path

from harness.app import left_by
from harness.faults import FaultCase
from harness.libraries import multiarch_library
from harness.polling import MAIL
from harness.wait import wait_for

FAKETIME = multiarch_library("faketime/libfaketime.so.1")
SECOND_STARTS = 50


class NotificationServerFaults(FaultCase):
    def setUp(self):
        super().setUp()
        self.standin.enable_commands()
        self.hide_window(self.start_app())
        self.wait_primed()

    def test_a_notification_server_that_never_answers_holds_up_nothing(self):
        self.desktop.set_notification_server("silent")
        self.add(mail=[{"who": "Unanswered", "subject": "Into the void", "snippet": "Nobody answers."}])
        wait_for(lambda: [n for n in self.desktop.notifications() if n.get("unanswered")], 60,
                 "the Notify call the server leaves unanswered")
        # The polls go on while the call hangs, and past its timeout.
        mark = self.standin.mark()
        self.wait_polls(MAIL, 2, since=mark, timeout=40)
        self.desktop.set_notification_server("answers")
        self.assert_still_polls("After the silence")
        self.assertEqual([n["summary"] for n in self.desktop.notifications()].count("Unanswered"), 1)

    def test_a_notification_server_that_never_says_closed_still_shows_each_mail_once_and_clicks_work(self):
        # The fake server never sends NotificationClosed unless told: every notification stays open.
        for who in ("First", "Second"):
            with self.subTest(who):
                self.assert_still_polls(who)
        first = self.desktop.notifications()[0]
        mark = self.standin.mark()
        self.desktop.click(first["id"])
        routed = wait_for(lambda: self.standin.reports("go", since=mark), 30, "the page routed to the first mail")
        self.assertEqual(routed[0]["routed"], "/mail/#/c/1043")
        self.assertEqual(self.desktop.records("closed"), [])


class SecondStarts(FaultCase):
    def test_fifty_second_starts_in_a_row_each_hand_over_and_end(self):
        self.start_app()
        self.wait_primed()

        def starts():
            for n in range(SECOND_STARTS):
                self.assertEqual(self.app.again(), 0, f"second start {n + 1}")
        left = left_by(starts, keep_below=self.app.pid)
        self.assertEqual(left, [], "second starts left processes behind")
        self.assertEqual(len(self.app.visible_windows()), 1, "a second start made a window of its own")
        self.app.wait_title(self.home_title)
        self.assert_still_polls("After fifty starts")


class WallClockJumps(FaultCase):
    def test_the_wall_clock_jumping_forward_and_back_stops_no_poll_and_repeats_no_notification(self):
        self.assertTrue(FAKETIME.exists(), "libfaketime is missing (scripts/install-deps.sh --tests)")
        clock = Path(self.settings.temp) / "wall-clock"
        clock.write_text("+0\n")
        # Only the wall clock moves: the app's timers run on the monotonic clock, as they would.
        self.app.env = {**os.environ, "LD_PRELOAD": str(FAKETIME), "FAKETIME_TIMESTAMP_FILE": str(clock),
                        "FAKETIME_NO_CACHE": "1", "FAKETIME_DONT_FAKE_MONOTONIC": "1"}
        self.standin.enable_commands()
        self.hide_window(self.start_app())
        self.wait_primed()
        rows = (
            # (row, the app's wall clock against the real one); certificates stay valid throughout
            ("a day forward", "+86400"),
            ("a day back", "+0"),
        )
        for name, offset in rows:
            with self.subTest(name):
                clock.write_text(f"{offset}\n")  # read at the app's next look at the clock
                self.assert_still_polls(f"After {name}")
