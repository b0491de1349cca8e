"""The page's "brindlowKey" requests on the real binary: the page on the bare company-site domain
sets up the device key and has a challenge signed once the owner confirmed with their password in
the shell's dialog, and the stand-in verifies the signature with the public key the shell replied
with. Requests from anywhere else, or with a malformed challenge, are refused with the texts the
web app reads. The key lives in a real keyring daemon on the run's bus (no TPM here); the password
is checked through PAM against a test password (pam_wrapper)."""

import unittest

from harness import x11
from harness.keys import DIALOG, KeyCase
from harness.wait import wait_for

OUTSIDE = "outside.example.test"
NOT_CONFIRMED = "Not confirmed. Try again."
NOT_SET_UP = "This Mac isn't set up yet. Ask an agent to open setup, then try again."
CHALLENGE_15 = "brindlow-hushvault-unlock:agent7:1700000000:0123456789abcde"


class PageMessages(KeyCase):
    # ---- scenarios
    def test_the_bare_domain_page_sets_up_the_key_and_has_a_challenge_signed_that_verifies(self):
        self.show_bare_domain_page()
        challenge = self.challenge()

        signing = self.post({"action": "sign", "text": challenge})
        self.confirm()
        self.assertEqual(self.answer(signing), (None, NOT_SET_UP))

        enrolling = self.post({"action": "enroll"})
        self.confirm()
        enrolled, error = self.answer(enrolling)
        self.assertIsNone(error)
        self.assertEqual(sorted(enrolled), ["kind", "public"])
        self.assertEqual(enrolled["kind"], "mac")

        again = self.post({"action": "enroll"})
        self.confirm()
        self.assertEqual(self.answer(again), (enrolled, None))

        signing = self.post({"action": "sign", "text": challenge})
        self.confirm()
        signed, error = self.answer(signing)
        self.assertIsNone(error)
        self.assertEqual(sorted(signed), ["kind", "public", "signature"])
        self.assertEqual(signed["public"], enrolled["public"])
        self.assertTrue(self.verified(signed, challenge))
        self.assertFalse(self.verified(signed, self.challenge()))

    def test_the_owner_who_cancels_or_types_a_wrong_password_confirms_nothing(self):
        self.show_bare_domain_page()
        enrolling = self.post({"action": "enroll"})
        x11.keys(self.dialog(), "Escape")
        self.assertEqual(self.answer(enrolling), (None, NOT_CONFIRMED))

        # A wrong password keeps the dialog open, grown by the line that says so, for another try;
        # cancelled then, it confirms nothing.
        enrolling = self.post({"action": "enroll"})
        window = self.dialog()
        height = x11.geometry(window)["height"]
        self.confirm("not-the-password")
        wait_for(lambda: x11.geometry(window)["height"] > height, 30, "the dialog to say the password did not work")
        x11.screenshot(self.artifacts / "wrong-password.png")
        x11.keys(window, "Escape")
        self.assertEqual(self.answer(enrolling), (None, NOT_CONFIRMED))

    def test_requests_from_anywhere_but_the_bare_domain_page_are_refused(self):
        self.show_bare_domain_page()
        wait_for(lambda: self.standin.requests(host=OUTSIDE, path="/frame"), 30, "the foreign frame to load")
        enroll = {"action": "enroll"}
        cases = [
            ("a 15-character last field", {"action": "sign", "text": CHALLENGE_15}, {}, "bad request"),
            ("a frame of the bare domain", enroll, {"where": "frame", "host": self.settings.app_domain}, "not here"),
            ("a foreign frame", enroll, {"where": "frame", "host": OUTSIDE}, "not here"),
        ]
        for name, body, target, refusal in cases:
            with self.subTest(name):
                self.assertEqual(self.answer(self.post(body, **target), 30), (None, refusal))

        # A plain-http page of the bare domain is not the app's: it opens in the browser and never
        # gets the chance to ask.
        plain = f"http://{self.settings.app_domain}/acme/mail/"
        mark = self.standin.mark()
        self.standin.command("navigate", url=plain)
        with self.subTest("plain http"):
            wait_for(lambda: plain in self.browser.addresses(), 60, "the plain-http page in the browser")
            self.assertFalse([e for e in self.standin.requests(mark) if e.get("scheme") == "http"],
                             "the app loaded the plain-http page")

        company = "acme." + self.settings.app_domain
        self.standin.command("navigate", url=f"https://{company}/")
        with self.subTest("a company subdomain"):
            self.assertEqual(self.answer(self.post(enroll, host=company), 60), (None, "not here"))
        # Nothing above reached the owner.
        self.assertFalse([w for w in self.app.visible_windows() if x11.title(w) == DIALOG])


if __name__ == "__main__":
    unittest.main()
