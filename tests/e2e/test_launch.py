"""The app starts, shows the web app's home page and takes the page's title."""

from harness import x11
from harness.case import E2ECase


class Launch(E2ECase):
    def test_app_starts_on_the_home_page_titled_by_the_page(self):
        self.start_app()
        first = self.home_requests()[0]
        self.assertEqual((first["method"], first["status"]), ("GET", 200))
        x11.painted_screenshot(self.artifacts / "home.png")

    def test_window_title_follows_the_page_title(self):
        self.standin.enable_commands()
        self.start_app()
        for name, text, title in (("any title", "Inbox (4) · Brindlow", "Inbox (4) · Brindlow"),
                                  ("empty title", "", "Brindlow")):
            with self.subTest(name):
                self.standin.command_result(self.standin.command("title", text=text))
                self.app.wait_title(title, 20)
