"""Quit ends the app with status 0 and leaves none of the engine's helper processes behind."""

from harness import x11
from harness.case import E2ECase
from harness.wait import wait_for


class Quit(E2ECase):
    def test_ctrl_q_ends_the_app_with_status_0(self):
        window = self.start_app()
        x11.keys(window, "ctrl+q")
        self.assertEqual(self.app.wait_exit(20), 0)
        wait_for(lambda: not self.app.leftovers(), 30, "the engine's helper processes to end")
