"""Hostile frames and pages on the real binary: the stand-in's outside iframe (a frame of another
site inside a company's inbox) and the app's own pages try, without the user, what the shell must
only do for the user or the app: open tabs, call windows and downloads, sign in or out, connect,
flood the shell with page messages, and pass their dialogs off as the shell's own. Each row says what
the hostile side does and that nothing follows; the app still polls and answers afterwards."""

import re
from dataclasses import dataclass, field
from pathlib import Path

from harness import x11
from harness.case import E2ECase
from harness.polling import NOTICES, SINGLE_SITE
from harness.wait import holds_for, wait_for

OUTSIDE = "outside.example.test"
ACME_TITLE = "Acme · Brindlow"
ROOM_1 = "Call room-1 · Brindlow"
CALL_NOTES = "/call/0123456789abcdef/notes"
DOWNLOAD_DIR = "Incoming files"
# How far the app's peak memory may rise while it turns a giant page message away: far below one
# copy of the message (30 MiB), let alone the hundreds of MiB that reading one took.
MEMORY_ROOM = 24 * 1024 * 1024


def peak_memory(pid: int) -> int:
    """The process's peak resident memory so far (VmHWM), in bytes."""
    status = Path(f"/proc/{pid}/status").read_text()
    return int(re.search(r"^VmHWM:\s+(\d+) kB", status, re.M).group(1)) * 1024


@dataclass
class Row:
    name: str
    do: str
    fields: dict
    # Addresses (or their path) that must never be asked of the stand-in, nor reach the browser.
    never: list = field(default_factory=list)


class HostileCase(E2ECase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        home = Path(cls.settings.temp) / "home"
        (home / ".config" / "user-dirs.dirs").write_text(f'XDG_DOWNLOAD_DIR="$HOME/{DOWNLOAD_DIR}"\n')
        cls.download_dirs = [home / DOWNLOAD_DIR, home / "Downloads", home / ".cache" / "Brindlow" / "Attachments"]

    def setUp(self):
        super().setUp()
        self.standin.enable_commands()
        self.main = self.start_app()
        # The outside frame sits in a company's inbox.
        self.standin.command("click", selector="#company-acme")
        self.app.wait_title(ACME_TITLE)
        wait_for(lambda: self.standin.requests(host=OUTSIDE, path="/frame"), 30, "the outside frame to load")

    # ---- driving the page and its frames
    @property
    def acme(self) -> str:
        return f"acme.{self.settings.app_domain}"

    def frame_does(self, do: str, **fields) -> dict:
        """A command the outside frame obeys, without a click; waits until it says it did."""
        return self.standin.command_result(self.standin.command(do, where="frame", host=OUTSIDE, **fields))

    def page_does(self, do: str, **fields) -> dict:
        return self.standin.command_result(self.standin.command(do, host=self.acme, **fields))

    # ---- what must (not) have happened
    def asked(self, since: int, address: str) -> list:
        host, _, path = address.removeprefix("https://").partition("/")
        path = "/" + path.split("?")[0]
        return [e for e in self.standin.requests(since, host=host) if e["path"] == path]

    def files(self) -> list:
        return [p for d in self.download_dirs if d.exists() for p in d.rglob("*") if p.is_file()]

    def nothing_followed(self, since: int, never: list) -> bool:
        return (not any(self.asked(since, a) for a in never) and self.browser.addresses() == []
                and self.app.visible_windows() == [self.main] and x11.title(self.main) == ACME_TITLE
                and self.files() == [])

    def assert_nothing_follows(self, row: Row, since: int):
        self.assertTrue(holds_for(lambda: self.nothing_followed(since, row.never), 2.5),
                        f"{row.name}: something happened; browser {self.browser.addresses()}, windows "
                        f"{[x11.title(w) for w in self.app.visible_windows()]}, files {self.files()}, "
                        f"asked {[a for a in row.never if self.asked(since, a)]}")

    def assert_still_alive(self, since: int):
        """The app still polls, and its page still answers and reaches the window's title."""
        wait_for(lambda: [e for e in self.standin.requests(since) if e["path"] in (*SINGLE_SITE, NOTICES)], 30,
                 "a poll after the attack")
        self.page_does("title", text="Still here · Brindlow")
        self.app.wait_title("Still here · Brindlow", 30)

    def run_rows(self, rows: list, target: str, fresh_frame: bool = False):
        for row in rows:
            with self.subTest(row.name):
                if fresh_frame:
                    self.page_does("reframe", url=f"https://{OUTSIDE}/frame")
                mark = self.standin.mark()
                result = (self.frame_does if target == "frame" else self.page_does)(row.do, **row.fields)
                self.assertEqual(result["event"], "done", result)
                self.assert_nothing_follows(row, mark)


class FrameStorms(HostileCase):
    """Pop-ups of the outside frame from timers and scripts: no tab, no call window, no download."""

    def test_a_frame_of_another_site_opens_nothing_without_a_click(self):
        home = f"https://{self.settings.home_host}"
        call = f"https://{self.acme}/call/0123456789abcdef/room-1"
        part = f"{home}/mail/part/1042/2/quote.pdf"
        tab = f"https://{OUTSIDE}/offer"
        rows = [
            Row("six tabs from a timer", "open", {"url": tab, "times": 6, "after": 300}, [tab]),
            Row("a call window from a timer", "open", {"url": call, "after": 300}, [call]),
            Row("an attachment from a timer", "open", {"url": part, "after": 300}, [part]),
            Row("a target link clicked by script", "openLink", {"url": tab}, [tab]),
            Row("a form aimed at a new window", "submitForm", {"url": tab}, [tab]),
            Row("a blank frame of its own", "openFromChild", {"url": call}, [call]),
        ]
        self.run_rows(rows, "frame")
        mark = self.standin.mark()
        # The app's own page still opens what it likes without a click (an attachment after an await).
        self.page_does("open", url=f"https://{OUTSIDE}/from-the-app", after=300)
        wait_for(lambda: self.browser.addresses() == [f"https://{OUTSIDE}/from-the-app"], 30,
                 "the app's own pop-up in the browser")
        # And the frame still opens what the user clicks for.
        clicked = f"https://{OUTSIDE}/clicked"
        self.click_in_frame("open", url=clicked)
        wait_for(lambda: self.browser.addresses()[-1:] == [clicked], 30, "the frame's clicked pop-up in the browser")
        self.assert_still_alive(mark)

    def click_in_frame(self, do: str, **fields):
        """A command the outside frame obeys inside a real click on it."""
        command = self.standin.command(do, where="frame", host=OUTSIDE, gesture=True, **fields)
        wait_for(lambda: [r for r in self.standin.reports("armed") if r.get("command") == command], 30,
                 "the frame to wait for a click")
        spot = self.page_does("locate", selector="#outside-frame")["result"]
        # The page fills the window below anything the window draws above it.
        size = x11.geometry(self.main)
        x11.click(self.main, round(spot["x"] + (size["width"] - spot["width"]) / 2),
                  round(spot["y"] + size["height"] - spot["height"]))
        self.assertEqual(self.standin.command_result(command)["event"], "done")

    def test_at_most_three_windows_a_second_are_acted_on_whoever_asks(self):
        tab = f"https://{OUTSIDE}/burst"
        self.page_does("open", url=tab, times=10)
        wait_for(lambda: len(self.browser.addresses()) == 3, 30, "three of the burst in the browser")
        self.assertTrue(holds_for(lambda: len(self.browser.addresses()) == 3, 2), self.browser.addresses())


class FrameNavigations(HostileCase):
    """The outside frame navigates itself to the app's doors and to a file: nothing leaves for them,
    no sign-in starts, no call ends and no file lands."""

    def test_a_frame_never_reaches_the_apps_doors_or_saves_a_file(self):
        self.standin.command_result(self.standin.command("click", selector="#call-link", host=self.acme))
        call = self.app.wait_title(ROOM_1)
        self.main_and_call = [self.main, call]
        bare = f"https://{self.settings.app_domain}"
        sign_in = f"{bare}/door/login"
        # Each row in a fresh frame; the sign-in rows last, as a sign-in would take the main view away.
        rows = [
            Row("the sign-out page", "navigate", {"url": f"https://{self.acme}/door/sign-out"},
                [f"https://{self.acme}/door/sign-out"]),
            Row("a connect page", "navigate", {"url": f"https://{self.acme}/connect/mailbox?to=/mail/42"},
                [f"https://{self.acme}/connect/mailbox"]),
            Row("a file sent as an attachment", "navigate", {"url": f"https://{OUTSIDE}/hostile/attachment"}, []),
            Row("the sign-in page", "navigate", {"url": sign_in}, [sign_in]),
            Row("the sign-in page, percent-encoded", "navigate", {"url": f"{bare}/door/%6Cogin"},
                [sign_in, f"{bare}/door/%6Cogin"]),
            Row("a redirect to the sign-in page", "navigate", {"url": f"https://{OUTSIDE}/hostile/to-door"}, [sign_in]),
        ]
        self.run_rows(rows, "frame", fresh_frame=True)

        # The main frame keeps its rule: it signs in in the browser, which ends the calls, and its sign-in
        # page is not asked for.
        mark = self.standin.mark()
        self.page_does("navigate", url=sign_in)
        wait_for(lambda: any("/door/login?" in a for a in self.browser.addresses()), 30,
                 "the main frame's sign-in in the browser")
        wait_for(lambda: call not in self.app.visible_windows(), 30, "the call window to close")
        self.assertEqual(self.asked(mark, sign_in), [], "the main frame's sign-in page was asked for")

    def nothing_followed(self, since: int, never: list) -> bool:
        # Here the call window is open throughout: it must stay.
        return (not any(self.asked(since, a) for a in never) and self.browser.addresses() == []
                and sorted(self.app.visible_windows()) == sorted(self.main_and_call)
                and x11.title(self.main) == ACME_TITLE and self.files() == [])


class GiantPageMessages(HostileCase):
    """Page messages of 30 MiB, from the outside frame and from the app's own page: turned away
    before they cost the shell memory, and the app still answers."""

    def test_a_giant_page_message_is_turned_away_unread(self):
        cases = [("from the outside frame", self.frame_does), ("from the app's own page", self.page_does)]
        for name, does in cases:
            with self.subTest(name):
                mark = self.standin.mark()
                before = peak_memory(self.app.pid)
                self.assertEqual(does("giant", name="mailSounded", megabytes=30)["event"], "done")
                # The title reaches the shell after the message would have: once it shows, the message
                # has been read or turned away.
                self.page_does("title", text=f"After {name}")
                self.app.wait_title(f"After {name}", 30)
                grown = peak_memory(self.app.pid) - before
                self.assertLess(grown, MEMORY_ROOM, f"peak memory grew by {grown / 2**20:.0f} MiB")
                self.page_does("title", text=ACME_TITLE)
                self.app.wait_title(ACME_TITLE, 30)
        self.assert_still_alive(mark)


class PromptSpoofing(HostileCase):
    """Dialogs of a frame of another site say whose they are; the app's own stay the app's sheets."""

    def sheet(self) -> int:
        return wait_for(lambda: [w for w in self.app.visible_windows() if w != self.main], 30, "the dialog")[0]

    def test_a_dialog_of_another_site_names_it(self):
        says = f"{OUTSIDE} says"
        cases = [
            ("a prompt for the password", "frame", "prompt", {"text": "Confirm it's you: your login password"}, says),
            ("an alert", "frame", "alert", {"text": "Your session ended"}, says),
            ("an alert of a blank frame of its own", "frame", "alertFromChild", {"text": "Sign in again"}, says),
            ("the app's own alert", "page", "alert", {"text": "Saved"}, None),
            ("the app's own frame's confirm", "preview", "confirm", {"text": "Delete?"}, None),
        ]
        for name, where, do, fields, title in cases:
            with self.subTest(name):
                target = {"frame": {"where": "frame", "host": OUTSIDE},
                          "preview": {"where": "frame", "host": self.acme}, "page": {"host": self.acme}}[where]
                command = self.standin.command(do, **target, **fields)
                sheet = self.sheet()
                self.screenshot(re.sub(r"\W+", "-", name))
                shown = x11.title(sheet)
                if title:
                    self.assertEqual(shown, title)
                else:
                    self.assertFalse(shown.endswith(" says"), shown)
                self.assertNotEqual(shown, "Confirm it's you")
                x11.keys(sheet, "Escape")
                self.assertEqual(self.standin.command_result(command)["event"], "done")
                wait_for(lambda: self.app.visible_windows() == [self.main], 10, "the dialog to close")
        self.assert_still_alive(self.standin.mark())


class CallWindowFrames(E2ECase):
    def test_a_call_windows_nested_frame_sends_no_request(self):
        self.standin.enable_commands()
        self.start_app()
        mark = self.standin.mark()
        self.standin.command_result(self.standin.command("click", selector="#call-link"))
        self.app.wait_title(ROOM_1)
        page = wait_for(lambda: self.standin.reports("call-page", mark), 60, "the call page to report")[-1]
        self.assertEqual(page["framed"], "about:blank", "the call page's iframe loaded")
        self.assertEqual(self.standin.requests(mark, path=CALL_NOTES), [], "the nested frame's request left")
