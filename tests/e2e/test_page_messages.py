"""Page messages are taken only from the app's own pages: the same "brindlowKey" request (chosen
because its answer comes back to the page, which reports it to the stand-in) gets different answers
from the company site's top frame and from a foreign iframe on that page."""

from harness.case import E2ECase
from harness.wait import wait_for

OUTSIDE = "outside.example.test"
NOT_A_CHALLENGE = {"action": "sign", "text": "not-a-challenge"}


class PageMessages(E2ECase):
    def test_key_request_is_admitted_from_the_company_domain_and_refused_from_a_foreign_frame(self):
        self.standin.enable_commands()
        self.start_app()
        self.standin.command("navigate", url=f"https://{self.settings.app_domain}/acme/mail/")
        self.app.wait_title("Acme · Brindlow")
        wait_for(lambda: self.standin.requests(host=OUTSIDE, path="/frame"), 30, "the foreign frame to load")
        cases = [("company page, top frame", {}, "bad request"),
                 ("foreign iframe", {"where": "frame", "host": OUTSIDE}, "not here")]
        for name, target, answer in cases:
            with self.subTest(name):
                command = self.standin.command("post", name="brindlowKey", body=NOT_A_CHALLENGE, **target)
                result = self.standin.command_result(command, 20)
                self.assertEqual((result["event"], result.get("error")), ("failed", answer))
