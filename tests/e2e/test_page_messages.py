"""The page and the shell talk both ways. Messages are taken only from the app's own pages: the same
"brindlowKey" request (chosen because its answer comes back to the page, which reports it to the
stand-in) gets different answers from the company site's top frame and from a foreign iframe; an
email id reported by a foreign iframe is never offered for copying. Menu commands move the web app
with the "brindlow:go" message instead of loading a page."""

import unittest

from harness import x11
from harness.case import E2ECase
from harness.wait import holds_for, wait_for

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


class PageRouting(E2ECase):
    def test_menu_commands_route_inside_the_page(self):
        window = self.start_app()
        cases = [("New Email", "ctrl+n", "/mail/#/new"), ("Settings", "ctrl+comma", "/mail/#/settings")]
        for name, combo, place in cases:
            with self.subTest(name):
                mark = self.standin.mark()
                x11.keys(window, combo)
                routed = wait_for(lambda: self.standin.reports("go", since=mark), 30, f"the page routed to {place}")
                self.assertEqual(routed[0]["routed"], place)
        self.assertEqual(len(self.home_requests()), 1, "the page was loaded again instead of routed")


class EmailUnderPointer(E2ECase):
    @unittest.skip("to be finished with the GTK front end: how its context menu is driven by keys under Xvfb")
    def test_copy_email_id_offered_for_the_company_page_not_for_a_foreign_frame(self):
        self.standin.enable_commands()
        window = self.start_app()
        self.standin.command("click", selector="#company-acme")
        self.app.wait_title("Acme · Brindlow")
        wait_for(lambda: self.standin.requests(host=OUTSIDE, path="/frame"), 30, "the foreign frame to load")
        company = f"acme.{self.settings.app_domain}"

        self.standin.command_result(self.standin.command("post", where="frame", host=OUTSIDE, name="emailFrame",
                                                         body="666"))
        mark = self.standin.mark()
        x11.click(window, button=3)
        x11.keys(window, "Down", "Return")
        self.assertTrue(holds_for(lambda: not self.standin.reports("email-id-copied", since=mark), 3),
                        "a foreign frame's email id was offered for copying")
        x11.keys(window, "Escape")

        self.standin.command_result(self.standin.command("post", name="emailFrame", body="12345"))
        x11.click(window, button=3)
        x11.keys(window, "Down", "Return")
        copied = wait_for(lambda: len(self.standin.reports("email-id-copied", since=mark)) >= 2 and
                          self.standin.reports("email-id-copied", since=mark), 10, "the page and its own frame told")
        self.assertEqual(sorted((r["host"], r["role"]) for r in copied), [(company, "frame"), (company, "page")])
