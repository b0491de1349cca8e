"""The shell moves the web app and tells it things: menu commands route inside the page with the
"brindlow:go" message instead of loading a page, and "Copy email ID" copies the id the page reported
and raises email-id-copied in the page and its own frames, never for an id from a foreign frame."""

import unittest

from harness import x11
from harness.case import E2ECase
from harness.wait import holds_for, wait_for

OUTSIDE = "outside.example.test"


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
    # Under Xvfb, Down then Return activates the first item of the engine's context menu (seen: it
    # reloads or goes back when there is no item of ours); what is missing is the item itself.
    @unittest.skip("to be finished with the front end's \"Copy email ID\" context-menu item")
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
