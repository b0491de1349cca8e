"""The connect flow: a connect page the web app opens goes to the browser with app=1; the
"brindlow://connected" address that ends the flow brings the app to the place it names, but only
within ten minutes of the hand-off."""

from harness.signing import SignInCase
from harness.wait import wait_for


class ConnectFlow(SignInCase):
    def test_the_connect_callback_within_ten_minutes_opens_the_place(self):
        self.browser.complete_flows()
        self.standin.enable_commands()
        self.start_app()
        mark = self.standin.mark()
        self.standin.command("click", selector="#connect-link")
        opened = wait_for(lambda: [a for a in self.browser.addresses() if "/connect/" in a], 30, "the connect page")[0]
        self.assertEqual(opened, f"https://{self.settings.home_host}/connect/mailbox?app=1&to=/mail/42")
        place = wait_for(lambda: self.standin.requests(mark, host=self.settings.home_host, path="/mail/42"), 60,
                         "the place the flow named")[0]
        self.assertEqual(place["method"], "GET")
