"""Closing the main window only hides it; activating the app brings the same window back. A second
start hands over to the running app and leaves nothing behind."""

from harness import x11
from harness.app import left_by
from harness.case import E2ECase
from harness.wait import wait_for


class HideAndShow(E2ECase):
    def test_ctrl_w_hides_and_activating_the_app_shows_the_same_page(self):
        window = self.start_app()
        size = x11.geometry(window)
        mark = self.standin.mark()
        x11.keys(window, "ctrl+w")
        wait_for(lambda: not self.app.visible_windows(), 10, "the window to hide")
        self.assertTrue(self.app.running(), "closing the window ended the app")
        self.assertEqual(self.app.again(), 0, "the second start did not hand over and end")
        self.assertEqual(self.app.wait_title(self.home_title, 30), window)
        shown = x11.geometry(window)
        self.assertEqual((shown["width"], shown["height"]), (size["width"], size["height"]))
        self.assertEqual(self.home_requests(mark), [], "the page was loaded again")

    def test_a_second_start_hands_over_before_it_starts_any_engine_process(self):
        self.start_app()
        for start in range(2):
            with self.subTest(start=start):
                left = left_by(lambda: self.assertEqual(self.app.again(), 0), keep_below=self.app.pid)
                self.assertEqual(left, [], "a second start left processes behind")
        self.assertTrue(self.app.running())
