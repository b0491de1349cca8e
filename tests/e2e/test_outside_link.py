"""Addresses outside the app go to the default browser; the window stays where it was."""

from harness import x11
from harness.case import E2ECase
from harness.wait import wait_for

OUTSIDE = "outside.example.test"


class OutsideLinks(E2ECase):
    def setUp(self):
        super().setUp()
        self.standin.enable_commands()

    def test_outside_addresses_open_in_the_default_browser_and_the_window_stays(self):
        window = self.start_app()
        cases = [("https link", "#outside-link", f"https://{OUTSIDE}/"),
                 ("mailto link", "#mailto-link", "mailto:sam@porter.example.test")]
        for name, selector, address in cases:
            with self.subTest(name):
                self.standin.command_result(self.standin.command("click", selector=selector))
                wait_for(lambda: address in self.browser.addresses(), 30, f"{address} in the default browser")
        self.assertEqual(self.standin.requests(host=OUTSIDE), [], "the outside page loaded in the app")
        self.assertIn(window, self.app.visible_windows())
        self.assertEqual(x11.title(window), self.home_title)

    def test_outside_page_inside_a_company_frame_loads_in_place(self):
        self.start_app()
        self.standin.command("click", selector="#company-acme")
        self.app.wait_title("Acme · Brindlow")
        wait_for(lambda: self.standin.requests(host=OUTSIDE, path="/frame"), 30, "the outside frame to load")
        self.assertEqual(self.browser.addresses(), [])
