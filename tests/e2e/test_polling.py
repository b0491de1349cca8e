"""Single-site polling on the real binary: a new mail on the shown site gives one notification and the
badge, never a second one; mail the page sounded first gives a quiet one; a click shows the mail; a
sign-out on the server resets the context. The banner check reads the desktop's notification state.
The stand-in's polling endpoints are checked on their own first."""

import json
from pathlib import Path

import gi

from harness import x11
from harness.case import E2ECase
from harness.polling import CHAT, MAIL, NEWEST_MAIL, TICK_WAIT, WEBSITE, PollingCase, query
from harness.wait import wait_for

gi.require_version("GLib", "2.0")
from gi.repository import GLib  # noqa: E402

HOME = "https://app.brindlow.test"
BARE = "https://brindlow-sites.test"

ADA = {"who": "Ada Lovelace", "subject": "Quote for April", "snippet": "See the attached figures."}


class PollingStandIn(E2ECase):
    """The endpoints' request and reply shapes and the switches, without the app."""

    needs_app = False

    def get(self, url: str):
        status, _, body = self.standin.fetch(url)
        return status, json.loads(body) if body else None

    def control(self, endpoint: str, body: dict) -> dict:
        return self.standin.control("POST", endpoint, body)

    def notices(self, after: dict, origin: str = BARE):
        status, _, body = self.standin.fetch(f"{BARE}/api/notices", json.dumps({"after": after}).encode(),
                                             {"Content-Type": "application/json", "Origin": origin}, "POST")
        return status, json.loads(body) if body else None

    def test_single_site_cursors_prime_then_hand_out_what_is_new(self):
        self.control("/polling/add", {"mail": [ADA], "chats": [{"tag": "t1", "title": "Jo"}],
                                      "website": [{"id": "w1", "tag": "w1"}], "notices": [{"key": "k1"}]})
        cases = [
            ("mail primed", "/api/new-mail?after=0&wait=", {"count": 1, "next": 1043, "items": []}),
            ("mail after the cursor", f"/api/new-mail?after={NEWEST_MAIL}&wait=1,2",
             {"next": 1043, "items": [{"id": 1043, **ADA}], "notices": [{"key": "k1"}]}),
            ("mail up to date", "/api/new-mail?after=1043&wait=", {"items": []}),
            ("chat primed", "/a/chat/api/news", {"badge": 1, "next": 101, "items": []}),
            ("chat after the cursor", "/a/chat/api/news?after=100", {"items": [{"tag": "t1", "title": "Jo"}]}),
            ("website chats", "/a/customers/api/news", {"items": [{"id": "w1", "tag": "w1"}]}),
            ("website summary", "/a/customers/api/summary", {"badge": 1}),
        ]
        for name, path, expected in cases:
            with self.subTest(name):
                status, reply = self.get(HOME + path)
                self.assertEqual(status, 200)
                self.assertEqual({k: reply[k] for k in expected}, expected)
        self.assertEqual(self.get(HOME + "/api/new-mail?after=0")[0], 400, "the mail request lacks wait")

    def test_notices_cover_every_company_with_their_cursors(self):
        ids = self.control("/polling/companies", {"gone": ["globex"]})["ids"]
        self.control("/polling/add", {"company": "acme", "chats": [{"tag": "c1"}], "counts": {"mail": 2}})
        status, reply = self.notices({})
        self.assertEqual(status, 200)
        self.assertTrue(reply["label"])
        acme, globex = reply["companies"]
        self.assertEqual((acme["id"], acme["host"], acme["name"], acme["state"]), (ids["acme"], "acme", "Acme", "ok"))
        self.assertEqual((acme["chat"]["items"], acme["chat"]["next"], acme["mail"]["count"]), ([], 101, 2))
        self.assertEqual(globex["state"], "gone")
        _, reply = self.notices({ids["acme"]: {"chat": 100, "mail": int(NEWEST_MAIL)}})
        self.assertEqual(reply["companies"][0]["chat"]["items"], [{"tag": "c1"}])
        self.assertEqual(self.notices({}, origin="https://outside.example.test")[0], 400)
        logged = self.standin.requests(path="/api/notices")[0]
        self.assertEqual(logged["json"], {"after": {}})

    def test_switched_answers_unauthorised_missing_malformed_and_slow(self):
        self.control("/polling/answer", {"endpoint": "mail", "status": 401, "times": 1})
        self.assertEqual(self.get(HOME + "/api/new-mail?after=0&wait=")[0], 401)
        self.assertEqual(self.get(HOME + "/api/new-mail?after=0&wait=")[0], 200, "only switched once")
        self.control("/polling/answer", {"endpoint": "notices", "status": 405})
        self.assertEqual(self.notices({})[0], 405)
        self.control("/polling/answer", {"endpoint": "chat", "body": "{not json", "company": "acme"})
        self.assertEqual(self.standin.fetch(f"https://acme.{BARE[8:]}/a/chat/api/news")[2], b"{not json")
        self.assertEqual(self.get(HOME + "/a/chat/api/news")[0], 200, "another site answers as usual")
        self.control("/polling/answer", {"endpoint": "summary", "delay": 0.5})
        self.assertEqual(self.get(HOME + "/a/customers/api/summary")[0], 200)


class SingleSitePolling(PollingCase):
    def test_new_mail_notifies_once_badges_and_a_click_shows_it(self):
        window = self.start_app()
        self.hide_window(window)
        self.wait_primed()
        mark = self.standin.mark()
        self.add(mail=[ADA])

        note = self.wait_notifications(1)[0]
        self.assertEqual((note["summary"], note["body"]), ("Ada Lovelace", "Quote for April\nSee the attached figures."))
        self.assertEqual(note["hints"].get("sound-name"), "message-new-instant")
        self.assertNotIn("suppress-sound", note["hints"])
        self.assertEqual((note["app_name"], note["hints"]["desktop-entry"]), ("Brindlow", self.settings.app_id))
        self.wait_badge(1)
        told = wait_for(lambda: self.standin.reports("mail-sounded", since=mark), 10, "the page told of the sound")
        self.assertEqual((told[0]["host"], told[0]["ids"]), (self.settings.home_host, [1043]))

        # The next ticks ask after the new cursor and announce nothing again.
        later = self.standin.mark()
        asked = self.wait_polls(MAIL, 2, since=later)
        self.assertEqual([query(e)["after"] for e in asked[:2]], ["1043", "1043"])
        self.assertEqual(len(self.desktop.notifications()), 1)
        self.assertEqual(self.desktop.badges()[-1]["properties"], {"count": 1, "count-visible": True})

        loads = len(self.home_requests())
        self.desktop.click(note["id"])
        self.app.wait_title(self.home_title, 20)
        routed = wait_for(lambda: self.standin.reports("go", since=later), 20, "the page routed to the mail")
        self.assertEqual(routed[0]["routed"], "/mail/#/c/1043")
        self.assertEqual(len(self.home_requests()), loads, "the page was loaded again instead of routed")

    def test_notices_chats_and_website_chats_notify_once_each_and_a_click_opens_their_place(self):
        window = self.start_app()
        self.hide_window(window)
        self.wait_primed()
        wait_for(lambda: [e for e in self.polls(CHAT) if query(e).get("after") == "100"], 20, "a primed chat cursor")
        self.add(notices=[{"key": "n1", "subtitle": "To Sam", "body": "Sends at 9:00"}],
                 chats=[{"tag": "t-7", "title": "Jo Park", "body": "Hello?", "path": "/chat/#/t/7"}],
                 website=[{"id": "w-3", "tag": "w-3", "body": "Do you ship to Oslo?"}])
        notes = self.wait_notifications(3)
        self.assertEqual(sorted((n["summary"], n["body"]) for n in notes),
                         [("A visitor", "Website chat\nDo you ship to Oslo?"), ("Jo Park", "Hello?"),
                          ("Scheduled email", "To Sam\nSends at 9:00")])

        later = self.standin.mark()
        self.wait_polls(WEBSITE, 2, since=later)
        self.wait_polls(MAIL, 2, since=later)
        self.assertEqual(len(self.desktop.notifications()), 3, "announced again")

        chat = next(n for n in notes if n["summary"] == "Jo Park")
        self.desktop.click(chat["id"])
        routed = wait_for(lambda: self.standin.reports("go", since=later), 20, "the page routed to the chat")
        self.assertEqual(routed[0]["routed"], "/chat/#/t/7")

    def test_a_slow_mail_reply_holds_back_only_the_mail_check_and_a_failed_one_drops_its_count(self):
        self.add(counts={"mail": 2, "chat": 1, "website": 0})
        self.start_app()
        self.wait_badge(3)
        mark = self.standin.mark()
        self.answer("mail", status=503, delay=12, times=1)
        failed = wait_for(lambda: [e for e in self.polls(MAIL, mark) if e["status"] == 503], 30, "the slow mail reply")
        mail = self.polls(MAIL, mark)
        self.assertEqual(mail[0]["seq"], failed[0]["seq"], "a second mail request went out while one was outstanding")
        chats = [e for e in self.polls(CHAT, mark) if e["seq"] < failed[0]["seq"]]
        self.assertGreaterEqual(len(chats), 2, "the other checks did not go on meanwhile")
        self.wait_badge(1)
        self.wait_badge(3)

    def test_mail_the_page_sounded_first_is_announced_quietly(self):
        self.standin.control("POST", "/polling/sounder", {"on": True})
        window = self.start_app()
        self.hide_window(window)
        self.wait_primed()
        mark = self.standin.mark()
        self.add(mail=[ADA], soundFirst=True)

        sounded = wait_for(lambda: self.standin.reports("page-sounded", since=mark), 20, "the page to sound the mail")
        self.assertEqual(sounded[0]["sounded"], [1043])
        note = self.wait_notifications(1)[0]
        self.assertEqual(note["summary"], "Ada Lovelace")
        self.assertIs(note["hints"].get("suppress-sound"), True)
        self.assertNotIn("sound-name", note["hints"])
        self.assertEqual(self.standin.reports("mail-sounded", since=mark), [], "the shell claimed the sound")

    def test_checks_send_the_cursors_and_a_sign_out_resets_them(self):
        self.add(counts={"mail": 2, "chat": 1, "website": 4}, chats=[{"tag": "t1"}], wait=[7, 12])
        self.standin.enable_commands()
        self.start_app()
        badge = self.wait_badge(7)
        self.assertEqual(badge["app_uri"], f"application://{self.settings.app_id}.desktop")
        primed = self.wait_primed()[0]
        self.assertEqual(query(primed)["wait"], "7,12")
        self.assertEqual(query(self.polls(MAIL)[0]), {"after": "0", "wait": ""})

        # The checks carry the cookies of the web view for the site they ask.
        self.standin.command("navigate", url=f"https://{self.settings.home_host}/_standin/cookie?name=probe")
        carried = wait_for(lambda: [e for e in self.polls(MAIL) if e["cookies"]], 20, "a mail request with a cookie")
        self.assertEqual(carried[0]["cookies"], ["probe"])
        chat = wait_for(lambda: [e for e in self.polls(CHAT) if query(e).get("after") == "101"], 20,
                        "a chat request after the cursor")
        self.assertEqual(len(self.polls(CHAT, 0)[0]["query"]), 0, "the first chat request carries a cursor")
        # However many website checks ran so far: the first fetched the summary, the next five did not.
        fetched = wait_for(lambda: len(self.summaries_by_check()) >= 2 and self.summaries_by_check(), TICK_WAIT,
                           "two finished website checks")
        self.assertEqual(fetched, [n % 6 == 0 for n in range(len(fetched))],
                         "the summary is fetched on the first website check and every sixth after")

        mark = chat[0]["seq"]
        self.answer("chat", status=401, times=1)
        self.wait_badge(0)
        restarted = wait_for(lambda: [e for e in self.polls(MAIL, mark) if query(e)["after"] == "0"], 20,
                             "a mail request from a reset cursor")
        self.assertTrue(restarted)
        self.wait_badge(7)


def defaults(settings) -> dict:
    """The app's stored defaults of type text."""
    keys = GLib.KeyFile()
    path = Path(settings.temp) / "home" / ".config" / "brindlow" / "defaults.ini"
    if not path.exists() or not keys.load_from_file(str(path), GLib.KeyFileFlags.NONE):
        return {}
    names = keys.get_keys("Strings")[0] if keys.has_group("Strings") else []
    return {name: keys.get_string("Strings", name) for name in names}


class BannersOn(PollingCase):
    def test_a_notification_server_that_answers_means_banners_on_and_no_sheet(self):
        self.start_app()
        stored = wait_for(lambda: defaults(self.settings).get("notifications"), 20, "the permission state stored")
        self.assertTrue(stored.endswith(" on"), stored)
        self.assertEqual(len(self.app.visible_windows()), 1)


class BannersOff(PollingCase):
    desktop_without = ("notifications",)

    def test_without_a_notification_server_the_sheet_asks_once(self):
        self.app.start()
        main = self.app.window()
        sheet = wait_for(lambda: [w for w in self.app.visible_windows() if w != main], 30, "the banner sheet")[0]
        stored = defaults(self.settings)
        self.assertTrue(stored["notifications"].endswith(" off"), stored)
        self.assertIn("bannersToldFor", stored)
        x11.keys(sheet, "Escape")
        wait_for(lambda: self.app.visible_windows() == [main], 10, "the sheet to close")
