"""What the page gets from the engine on the real binary: a window the page opens without a user
gesture still reaches the pop-up rule; leaving a page that asks first is a sheet of the shell, and a
notification click still routes once it is answered; page dialogs wait while the window is hidden;
editing keys typed into a field reach the page, and the Edit menu edits the focused field; the
desktop's dark preference reaches the page's prefers-color-scheme."""

from harness import x11
from harness.case import E2ECase
from harness.polling import NOTICES, PollingCase
from harness.wait import holds_for, wait_for

OUTSIDE = "outside.example.test"


def query(entry: dict) -> dict:
    return dict(entry["query"])


class WindowsOpenedWithoutAGesture(E2ECase):
    def setUp(self):
        super().setUp()
        self.standin.enable_commands()
        self.window = self.start_app()

    def test_a_window_opened_from_a_timer_still_reaches_the_pop_up_rule(self):
        part = "/mail/part/1042/2/quote.pdf"
        mark = self.standin.mark()
        self.standin.command_result(self.standin.command("open", url=f"https://{self.settings.home_host}{part}",
                                                         after=300))
        fetched = wait_for(lambda: [e for e in self.standin.requests(mark, host=self.settings.home_host, path=part)
                                    if query(e).get("download") == "1"], 30, "the attachment's download request")
        self.assertEqual(fetched[0]["method"], "GET")

        outside = f"https://{OUTSIDE}/from-a-timer"
        self.standin.command_result(self.standin.command("open", url=outside, after=300))
        wait_for(lambda: outside in self.browser.addresses(), 30, f"{outside} in the default browser")
        self.assertEqual(self.standin.requests(host=OUTSIDE), [], "the outside page loaded in the app")
        self.assertEqual(self.app.visible_windows(), [self.window], "the page got a window of its own")


class LeavingAPageThatAsks(PollingCase):
    """A page with a beforeunload handler, left by a notification click (which loads another
    company's site): the shell asks in its own sheet, and the click routes once the user leaves."""

    def setUp(self):
        super().setUp()
        self.standin.enable_commands()
        self.start_app()
        # The company site hands out a cookie for the whole domain, as a signed-in session does: the
        # app then polls every company and a click on another company's chat loads its site.
        self.standin.command("navigate", url=f"https://{self.company_host('acme')}/_standin/cookie?name=shared&shared=1")
        self.window = self.app.wait_title("Acme · Brindlow")
        # Every company primed: a chat added from now on is news.
        self.wait_polls(NOTICES, 2, host=self.settings.app_domain)
        guard = self.standin.command("guard", gesture=True)
        wait_for(lambda: [r for r in self.standin.reports("armed") if r.get("command") == guard], 30, "the page armed")
        x11.click(self.window)
        self.standin.command_result(guard)

    def click_a_globex_chat(self) -> int:
        self.add(company="globex", chats=[{"tag": "g-1", "title": "Jo Park", "body": "Hello?", "path": "/chat/#/c/1"}])
        note = self.wait_notifications(1)[0]
        mark = self.standin.mark()
        self.desktop.click(note["id"])
        sheet = wait_for(lambda: [w for w in self.app.visible_windows() if w != self.window], 30, "the leave sheet")[0]
        self.screenshot("leave-sheet")
        return mark, sheet

    def globex_loads(self, since: int) -> list:
        return self.standin.requests(since, host=self.settings.app_domain, path="/globex/chat/")

    def test_leaving_routes_the_click(self):
        mark, sheet = self.click_a_globex_chat()
        self.assertEqual(self.globex_loads(mark), [], "the page was left before the user said so")
        x11.keys(sheet, "Return")
        self.app.wait_title("Globex · Brindlow", 30)
        self.assertEqual([e["method"] for e in self.globex_loads(mark)], ["GET"])

    def test_staying_keeps_the_page(self):
        mark, sheet = self.click_a_globex_chat()
        x11.keys(sheet, "Escape")
        wait_for(lambda: self.app.visible_windows() == [self.window], 10, "the sheet to close")
        self.assertTrue(holds_for(lambda: x11.title(self.window) == "Acme · Brindlow", 3), "the page was left")
        self.assertEqual(self.globex_loads(mark), [])


class PageDialogsWhileHidden(E2ECase):
    def test_an_alert_while_the_window_is_hidden_waits_until_it_is_shown(self):
        self.standin.enable_commands()
        window = self.start_app()
        x11.keys(window, "ctrl+w")
        wait_for(lambda: not self.app.visible_windows(), 10, "the window to hide")

        alert = self.standin.command("alert", text="Saved while you were away", after=500)
        wait_for(lambda: [r for r in self.standin.reports("alerting") if r.get("command") == alert], 30,
                 "the page about to show its alert")
        self.assertTrue(holds_for(lambda: not self.app.visible_windows(), 4), "the alert showed without its window")

        self.assertEqual(self.app.again(), 0)
        sheet = wait_for(lambda: [w for w in self.app.visible_windows() if w != window], 30, "the alert sheet")[0]
        self.assertIn(window, self.app.visible_windows())
        self.screenshot("alert-with-its-window")
        x11.keys(sheet, "Return")
        self.assertEqual(self.standin.command_result(alert)["event"], "done")


class EditingKeys(E2ECase):
    def setUp(self):
        super().setUp()
        self.standin.enable_commands()
        self.window = self.start_app()
        self.standin.command_result(self.standin.command("listen"))
        self.assertTrue(self.standin.command_result(self.standin.command("focus", selector=".search"))["result"])

    def value(self) -> str:
        return self.standin.command_result(self.standin.command("value", selector=".search"))["result"]

    def wait_value(self, expected: str, what: str):
        wait_for(lambda: self.value() == expected, 15, f"{what}: the field to read {expected!r}")

    def test_editing_keys_typed_into_a_field_reach_the_page_and_edit_it(self):
        x11.keys(self.window, "h", "e", "l", "l", "o")
        self.wait_value("hello", "typing")
        steps = [
            (["ctrl+a", "ctrl+x"], "", "select all and cut"),
            (["ctrl+v"], "hello", "paste"),
            (["ctrl+v"], "hellohello", "paste again"),
            (["ctrl+z"], "hello", "undo"),
            (["ctrl+shift+z"], "hellohello", "redo"),
            (["ctrl+a", "ctrl+c", "End", "ctrl+shift+v"], "hellohellohellohello", "copy and paste as plain text"),
        ]
        for combos, expected, what in steps:
            with self.subTest(what):
                x11.keys(self.window, *combos)
                self.wait_value(expected, what)
        seen = {(r["key"].lower(), r["ctrl"], r["shift"]) for r in self.standin.reports("key")}
        for combo in ("a", "x", "v", "z", "c"):
            self.assertIn((combo, True, False), seen, f"ctrl+{combo} did not reach the page")
        for combo in ("z", "v"):
            self.assertIn((combo, True, True), seen, f"ctrl+shift+{combo} did not reach the page")

    def choose(self, menu: int, item: int, name: str):
        """Chooses an item of the menu bar from the keyboard: F10, right to the menu, down to the item
        (each counted from 0), Return."""
        x11.open_menu(self.window, self.app.pid, menu)
        x11.keys(self.window, *(["Down"] * item))
        self.screenshot(name)
        x11.keys(self.window, "Return")

    def test_the_edit_menu_edits_the_focused_field(self):
        x11.keys(self.window, "h", "i")
        self.wait_value("hi", "typing")
        # Edit is the third menu: Undo, Redo, Cut, Copy, Paste, Paste and Match Style, Select All.
        self.choose(2, 6, "edit-menu-select-all")
        self.choose(2, 2, "edit-menu-cut")
        self.wait_value("", "Select All, then Cut from the menu")
        self.choose(2, 0, "edit-menu-undo")
        self.wait_value("hi", "Undo from the menu")
        self.choose(2, 1, "edit-menu-redo")
        self.wait_value("", "Redo from the menu")


class DarkStyle(E2ECase):
    def media(self, query_text: str) -> bool:
        return self.standin.command_result(self.standin.command("media", query=query_text))["result"]

    def test_the_page_follows_the_desktops_colour_scheme(self):
        self.desktop.set_colour_scheme(1)
        self.standin.enable_commands()
        self.start_app()
        self.assertTrue(self.media("(prefers-color-scheme: dark)"))
        x11.painted_screenshot(self.artifacts / "dark.png")

        self.desktop.set_colour_scheme(2)
        wait_for(lambda: self.media("(prefers-color-scheme: light)"), 20, "the page to turn light")
        x11.painted_screenshot(self.artifacts / "light.png")
        self.desktop.set_colour_scheme(1)
        wait_for(lambda: self.media("(prefers-color-scheme: dark)"), 20, "the page to turn dark again")
