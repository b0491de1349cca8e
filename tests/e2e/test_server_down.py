"""While the home address does not answer the window shows the error page and tries the home page
again every five seconds; once the server is back the web app loads."""

from harness import x11
from harness.case import E2ECase
from harness.wait import wait_for


class ServerDown(E2ECase):
    def attempts(self) -> list:
        """When the app tried the home page while it was down, one time per burst of retries."""
        tries = [e["time"] for e in self.standin.log(kind="refused")
                 if e["host"] == self.settings.home_host and e.get("path") == "/"]
        bursts = []
        for moment in tries:
            if not bursts or moment - bursts[-1] > 1.5:
                bursts.append(moment)
        return bursts

    def test_error_page_retries_the_home_page_until_the_server_answers(self):
        # Dropped rather than refused, so the log tells the page's tries from the background polls.
        self.standin.down(how="drop")
        self.app.start()
        window = self.app.window()
        tries = wait_for(lambda: len(self.attempts()) >= 3 and self.attempts(), 40, "three tries at the home page")
        self.screenshot("not-answering")
        self.assertEqual(x11.title(window), "Brindlow")
        gaps = [round(b - a, 1) for a, b in zip(tries, tries[1:])]
        self.assertTrue(all(3.5 <= gap <= 10 for gap in gaps), f"retries {gaps} s apart, expected about 5 s")
        self.standin.up()
        self.app.wait_title(self.home_title, 40)
        self.assertEqual(self.home_requests()[-1]["status"], 200)
