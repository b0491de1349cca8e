"""Polling across companies on the real binary: while a company site is shown, one notices request per
pass covers every company, the badge sums their counts, a chat of another company notifies and a
click on it shows that company's page; a sign-out clears the badge, and a server without the
notices endpoint sends the app back to polling the one site."""

from harness import x11
from harness.polling import MAIL, NEWEST_MAIL, NOTICES, SINGLE_SITE, PollingCase
from harness.wait import wait_for


class AcrossCompanies(PollingCase):
    def show_acme(self) -> int:
        self.standin.enable_commands()
        self.start_app()
        # The company site hands out a cookie for the whole domain, as a signed-in session does.
        self.standin.command("navigate", url=f"https://{self.company_host('acme')}/_standin/cookie?name=shared&shared=1")
        return self.app.wait_title("Acme · Brindlow")

    def test_one_request_covers_every_company_badges_sum_and_a_click_opens_the_company(self):
        ids = self.companies()["ids"]
        self.add(company="acme", counts={"mail": 2})
        self.add(company="globex", counts={"chat": 3})
        window = self.show_acme()

        asked = self.wait_polls(NOTICES, 2, host=self.settings.app_domain)
        first, second = asked[0], asked[1]
        self.assertEqual(first["json"], {"after": {}})
        primed = {"chat": 100, "mail": int(NEWEST_MAIL)}
        self.assertEqual(second["json"], {"after": {ids["acme"]: primed, ids["globex"]: primed}})
        self.assertEqual((second["method"], second["headers"]["content-type"], second["headers"]["origin"]),
                         ("POST", "application/json", f"https://{self.settings.app_domain}"))
        self.assertEqual(second["cookies"], ["shared"])
        self.wait_badge(5)
        self.assertEqual(self.single_site(second["seq"]), [], "single-site checks ran beside the notices")

        # A chat of the company on screen while the window is in front is not posted at all.
        x11.focus(window)
        self.add(company="acme", chats=[{"tag": "a-1", "title": "Seen here"}])
        wait_for(lambda: [e for e in self.notices() if e["json"]["after"].get(ids["acme"], {}).get("chat") == 101],
                 20, "the notices request after the acme chat")
        self.assertEqual(self.desktop.notifications(), [])

        self.add(company="globex", chats=[{"tag": "c-1", "title": "Jo Park", "subtitle": "Shipping",
                                           "body": "Is it on its way?", "path": "/chat/#/c/1"}])
        note = self.wait_notifications(1)[0]
        self.assertEqual((note["summary"], note["body"]), ("Jo Park", "Globex \u00b7 Shipping\nIs it on its way?"))
        self.assertEqual(note["hints"].get("sound-name"), "message-new-instant")
        # The same tag again replaces the notification on screen.
        self.add(company="globex", chats=[{"tag": "c-1", "title": "Jo Park", "body": "Any news?"}])
        again = self.wait_notifications(2)[1]
        self.assertEqual((again["replaces_id"], again["id"], again["body"]), (note["id"], note["id"], "Globex\nAny news?"))

        mark = self.standin.mark()
        self.desktop.click(note["id"])
        self.app.wait_title("Globex · Brindlow", 20)
        # The company's place is addressed on the bare domain, the company named by the first segment.
        opened = self.standin.requests(mark, host=self.settings.app_domain, path="/globex/chat/")
        self.assertEqual([e["method"] for e in opened], ["GET"])

    def test_a_sign_out_clears_the_badge_and_the_next_request_starts_over(self):
        self.add(company="acme", counts={"mail": 2})
        self.show_acme()
        self.wait_badge(2)
        mark = self.standin.mark()
        self.answer("notices", status=401, times=1)
        self.wait_badge(0)
        self.assertIs(self.desktop.badges()[-1]["properties"]["count-visible"], False)
        after = wait_for(lambda: [e for e in self.notices(mark) if e["status"] == 200], 20, "the next notices request")
        self.assertEqual(after[0]["json"], {"after": {}})
        self.wait_badge(2)

    def test_without_the_notices_endpoint_the_company_site_is_polled_alone(self):
        self.answer("notices", status=404)
        self.show_acme()
        refused = wait_for(lambda: self.notices(), 20, "a notices request")[0]
        acme = self.company_host("acme")
        self.wait_polls(MAIL, 3, since=refused["seq"], host=acme)
        self.assertEqual(len(self.notices()), 1, "the notices endpoint was asked again within its pause")
        polled = {(e["host"], e["path"]) for e in self.single_site(refused["seq"])}
        self.assertEqual(polled, {(acme, path) for path in SINGLE_SITE})
