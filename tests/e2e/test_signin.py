"""Signing in through the browser: a signed-out start opens the sign-in page in the default browser
and waits; the browser's "brindlow:" callback reaches the running app through the desktop, whose
own web view redeems the ticket on the company-site domain, so the session lands in its cookie store
and stays after a restart. The desktop hands the callback over D-Bus (the app's desktop entry is
D-Bus activatable), a launcher that runs the entry's command line through a second start. Callbacks
that complete no pending sign-in redeem nothing."""

from pathlib import Path

from harness.app import left_by
from harness.signin import open_over_dbus
from harness.signing import REDEEM, SignInCase, form_of, query_of
from harness.wait import holds_for, wait_for

TICKET = "T1cket_-T1cket_-T1cket_-T1cket_-T1cket_-abc"
COMPANY = "0123456789abcdef"
ACME_TITLE = "Acme · Brindlow"
NOTICES = "/api/notices"


class BrowserSignIn(SignInCase):
    def session_notices(self, since: int) -> list:
        return [e for e in self.standin.requests(since, path=NOTICES) if "brindlow_session" in e["cookies"]]

    def test_signed_out_start_signs_in_through_the_browser_and_stays_signed_in(self):
        self.standin.enable_commands()
        self.start_signed_out()
        address = self.wait_sign_in_address()
        self.assertTrue(address.startswith(f"https://{self.settings.home_host}/door/login?app="))
        self.assertEqual(len(query_of(address)["app"]), 43)
        self.screenshot("waiting")

        mark = self.standin.mark()
        self.hand_over(self.callback_for(address))
        redeem = self.wait_redeem(mark)
        self.assertEqual((redeem["method"], redeem["host"], redeem["status"]),
                         ("POST", self.settings.app_domain, 303), redeem.get("note"))
        self.assertEqual(redeem["headers"].get("x-brindlow-app"), "1")
        self.assertEqual(redeem["headers"].get("content-type"), "application/x-www-form-urlencoded")
        self.assertEqual(form_of(redeem), ["ticket", "verifier"])
        self.app.wait_title(ACME_TITLE)
        landing = self.standin.requests(redeem["seq"])[0]
        self.assertEqual((landing["host"], landing["path"]), ("acme." + self.settings.app_domain, "/"))
        self.assertIn("brindlow_session", landing["cookies"])
        self.assertFalse([e["path"] for e in self.standin.requests(mark)
                          if e["path"] != REDEEM and "x-brindlow-app" in e["headers"]],
                         "another request carried the app's mark")
        wait_for(lambda: self.session_notices(redeem["seq"]), 30, "a poll with the session")

        # The session is in the persistent store: after a new start the company site is signed in.
        self.app.stop()
        mark = self.standin.mark()
        self.start_app()
        self.standin.command("click", selector="#company-acme")
        self.app.wait_title(ACME_TITLE)
        acme = self.standin.requests(mark, host="acme." + self.settings.app_domain, path="/")[0]
        self.assertEqual(acme["status"], 200)
        self.assertIn("brindlow_session", acme["cookies"])
        wait_for(lambda: self.session_notices(mark), 30, "a poll with the session after the restart")
        self.assertEqual(len(self.sign_in_addresses()), 1, "signed in again after the restart")

    def test_a_browser_that_completes_the_sign_in_reaches_the_app_through_the_desktop(self):
        # A short watchdog: the redeem's own start must stop it, or the app would restart itself.
        defaults = Path(self.settings.temp) / "home" / ".config" / "brindlow" / "defaults.ini"
        defaults.parent.mkdir(parents=True, exist_ok=True)
        defaults.write_text("[Numbers]\nswapWait=5\n")
        self.addCleanup(defaults.unlink, missing_ok=True)
        self.browser.complete_flows()
        self.require_sign_in()
        self.app.start()
        self.app.window()
        self.app.wait_title(ACME_TITLE)
        redeem = self.redeems()[0]
        self.assertEqual((redeem["status"], form_of(redeem)), (303, ["ticket", "verifier"]), redeem.get("note"))
        self.assertTrue(holds_for(self.app.running, 8), "the app restarted itself after a good redeem")
        self.assertNotIn("swapRestarted", defaults.read_text())

    def test_a_callback_sent_over_dbus_open_reaches_the_running_app_and_starts_nothing(self):
        self.start_signed_out()
        callback = self.callback_for(self.wait_sign_in_address())
        left = left_by(lambda: open_over_dbus(self.settings.app_id, callback), keep_below=self.app.pid)
        redeem = self.wait_redeem()
        self.assertEqual((redeem["host"], redeem["status"]), (self.settings.app_domain, 303), redeem.get("note"))
        self.app.wait_title(ACME_TITLE)
        self.assertEqual(left, [], "handing the address over started a process")

    def test_a_callback_naming_the_company_site_domain_is_redeemed_there(self):
        self.redeem_at_app_domain()
        self.start_signed_out()
        callback = self.callback_for(self.wait_sign_in_address())
        self.assertEqual(query_of(callback)["at"], f"https://{self.settings.app_domain}")
        self.hand_over(callback)
        redeem = self.wait_redeem()
        self.assertEqual((redeem["host"], redeem["status"]), (self.settings.app_domain, 303), redeem.get("note"))
        self.app.wait_title(ACME_TITLE)

    def test_callbacks_that_complete_no_pending_sign_in_redeem_nothing(self):
        self.start_signed_out()
        callback = self.callback_for(self.wait_sign_in_address())
        self.assertEqual(self.app.again(callback + "&next=1"), 0)
        self.no_redeem_for(5, 0)

        self.hand_over(callback)
        redeem = self.wait_redeem()
        self.app.wait_title(ACME_TITLE)
        self.assertEqual(self.app.again(callback), 0)
        self.no_redeem_for(5, redeem["seq"])
        self.assertEqual(len(self.redeems()), 1)

    def test_a_first_start_by_a_callback_launches_as_usual_and_redeems_nothing(self):
        self.app.start(f"brindlow://signed-in?ticket={TICKET}&company={COMPANY}")
        self.app.window()
        self.app.wait_title(self.home_title)
        self.no_redeem_for(5, 0)
        self.assertTrue(self.app.running())
