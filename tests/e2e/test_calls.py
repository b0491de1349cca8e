"""Call windows, seen from outside: windows by title, the session manager's inhibitor records, the
stand-in's log and reports, and the default browser.

This machine's engine has no WebRTC, so every call window also offers to continue in the browser;
the window itself behaves as it would with WebRTC (title, camera, keep-awake, leaving)."""

import os
import signal
from pathlib import Path

from harness import x11
from harness.app import descendants, started
from harness.case import E2ECase
from harness.wait import holds_for, wait_for

ROOM_1 = "Call room-1 · Brindlow"
ROOM_2 = "Call room-2 · Brindlow"
ROOM_3 = "Call room-3 · Brindlow"
CALL_PATH = "/call/0123456789abcdef/room-1"
SUSPEND = 4  # the session manager's flag for suspending; 8 (idle) would keep the display on too
REASON = "A Brindlow call"


def web_processes(pid: int) -> dict:
    """The app's web processes by pid, with their start times."""
    found = {}
    for child in descendants(pid):
        try:
            if Path(f"/proc/{child}/comm").read_text().strip() == "WebKitWebProces":
                found[child] = started(child)
        except OSError:
            pass
    return found


class Calls(E2ECase):
    def setUp(self):
        super().setUp()
        self.standin.enable_commands()

    @property
    def acme(self) -> str:
        return f"acme.{self.settings.app_domain}"

    def open_call(self, link: str = "#call-link", title: str = ROOM_1) -> int:
        self.standin.command_result(self.standin.command("click", selector=link))
        return self.app.wait_title(title)

    def titled(self, title: str) -> list:
        return [w for w in self.app.visible_windows() if x11.title(w) == title]

    def call_page(self, since: int = 0) -> dict:
        return wait_for(lambda: self.standin.reports("call-page", since), 60, "the call page to report")[-1]

    def in_call(self, command: str = "click", selector: str = "button.join"):
        self.standin.command_result(self.standin.command(command, selector=selector, where="call"))

    def inhibitions(self, kind: str) -> list:
        return [r for r in self.desktop.inhibitions() if r["kind"] == kind]

    def wait_inhibited(self, count: int = 1) -> list:
        return wait_for(lambda: len(self.inhibitions("inhibit")) >= count and self.inhibitions("inhibit"), 30,
                        "the call to keep the computer awake")

    def wait_released(self, cookie: int):
        wait_for(lambda: any(r["cookie"] == cookie for r in self.inhibitions("uninhibit")), 30,
                 f"inhibition {cookie} to be released")

    def test_a_call_link_opens_a_titled_window_that_offers_the_browser_and_hands_the_call_over(self):
        main = self.start_app()
        mark = self.standin.mark()
        call = self.open_call()
        self.assertNotEqual(call, main)
        self.assertEqual(x11.title(main), self.home_title, "the main page moved")
        geometry = x11.geometry(call)
        self.assertEqual((geometry["width"], geometry["height"]), (1100, 720))

        page = self.call_page(mark)
        self.assertFalse(page["peerConnections"], "this engine was expected to lack WebRTC")
        self.assertTrue(page["userAgent"].endswith(" BrindlowMac/1.0"), page["userAgent"])
        self.screenshot("offer")

        # The offer's first button has the mnemonic Alt+C.
        self.assertEqual(self.browser.addresses(), [])
        x11.keys(call, "alt+c")
        address = f"https://{self.acme}{CALL_PATH}"
        wait_for(lambda: address in self.browser.addresses(), 30, "the call to reach the default browser")
        wait_for(lambda: not self.titled(ROOM_1), 30, "the call window to close")
        self.assertIn(main, self.app.visible_windows())

    def test_the_same_call_again_raises_its_window_and_another_call_opens_a_second(self):
        self.start_app()
        first = self.open_call()
        loads = len(self.standin.requests(host=self.acme, path=CALL_PATH))
        self.standin.command_result(self.standin.command("click", selector="#call-link"))
        self.assertTrue(holds_for(lambda: self.titled(ROOM_1) == [first], 3), "a second window opened")
        self.assertEqual(len(self.standin.requests(host=self.acme, path=CALL_PATH)), loads,
                         "the call page loaded again")

        second = self.open_call("#call-link-2", ROOM_2)
        self.assertNotEqual(second, first)
        self.assertEqual(self.titled(ROOM_1), [first])

    def test_the_call_page_alone_gets_the_camera_and_its_outside_links_go_to_the_browser(self):
        self.start_app()
        mark = self.standin.mark()
        self.open_call()
        page = self.call_page(mark)
        self.assertEqual(page["framed"], "about:blank", "the call page's iframe loaded")

        self.in_call()
        camera = wait_for(lambda: self.standin.reports("camera", mark), 60, "the camera to start or fail")[0]
        self.assertTrue(camera["ok"], camera)
        self.assertEqual(sorted(camera["tracks"]), ["audio:live", "video:live"])

        self.in_call(selector="#call-outside-link")
        address = f"https://{self.standin.info['hosts']['outside']}/agenda"
        wait_for(lambda: address in self.browser.addresses(), 30, "the outside link in the default browser")
        self.assertEqual(self.standin.requests(path="/agenda"), [], "the outside page loaded in the app")
        self.assertEqual(len(self.titled(ROOM_1)), 1)

    def test_every_kind_of_capture_goes_to_the_call_page_and_to_no_other_page(self):
        # Screen sharing needs a click on the page; the engine's fake screen stands in for the
        # desktop's own choice of what to share.
        rows = (
            # (kind, the call page's live tracks)
            ("camera", ["video:live"]),
            ("microphone", ["audio:live"]),
            ("both", ["audio:live", "video:live"]),
            ("display", ["video:live"]),
        )
        main = self.start_app()
        # The main page first: a click meant for it would otherwise land on the call window above it.
        for kind, _ in rows:
            with self.subTest(kind, page="main"):
                result = self.capture(main, kind)
                self.assertNotIn("tracks", result)
        call = self.open_call()
        for kind, tracks in rows:
            with self.subTest(kind, page="call"):
                result = self.capture(call, kind, where="call")
                self.assertEqual(result.get("tracks"), tracks, result)

    def capture(self, window: int, kind: str, **where) -> dict:
        """Asks the page in the window for a capture inside a real click; what came of it."""
        command = self.standin.command("capture", kind=kind, gesture=True, **where)
        wait_for(lambda: [r for r in self.standin.reports("armed") if r.get("command") == command], 30,
                 "the page to wait for a click")
        # Each click somewhere else: xdotool waits long for a pointer moved to where it already is.
        x11.click(window, 200 + 10 * (command % 40), 200)
        report = self.standin.command_result(command)
        self.assertEqual(report["event"], "done", report)
        return report["result"]

    def test_joining_keeps_the_computer_awake_once_and_leaving_releases_it_and_closes_the_window(self):
        self.start_app()
        mark = self.standin.mark()
        self.open_call()
        self.in_call()
        inhibit = self.wait_inhibited()[0]
        self.assertEqual((inhibit["reason"], inhibit["flags"]), (REASON, SUSPEND))

        # This engine can hang the page for good when a camera stream still starting is stopped (the
        # video sink waits for the page's thread, which waits for the sink): leave once it has started.
        wait_for(lambda: self.standin.reports("camera", mark), 60, "the camera to start or fail")
        self.in_call(selector="button.leave")
        self.wait_released(inhibit["cookie"])
        wait_for(lambda: not self.titled(ROOM_1), 30, "the call window to close itself")
        self.assertEqual(len(self.inhibitions("inhibit")), 1, "the call was kept awake more than once")
        self.assertEqual(self.standin.reports("left")[0]["event"], "left")

    def test_closing_the_window_mid_call_releases_at_once(self):
        self.start_app()
        call = self.open_call()
        self.in_call()
        inhibit = self.wait_inhibited()[0]
        x11.keys(call, "ctrl+w")
        self.wait_released(inhibit["cookie"])
        # Released while the closed window still waits out its two seconds (unmapped, not yet gone).
        self.assertIn(call, x11.windows(self.app.pid, visible=False))
        self.assertNotIn(call, self.app.visible_windows())
        wait_for(lambda: call not in x11.windows(self.app.pid, visible=False), 30, "the closed window to go")

    def test_a_killed_call_page_releases_and_reloads(self):
        self.start_app()
        before = web_processes(self.app.pid)
        mark = self.standin.mark()
        call = self.open_call()
        self.call_page(mark)
        self.in_call()
        inhibit = self.wait_inhibited()[0]
        # The processes the call window brought: its page's, and maybe a spare the engine keeps ready.
        theirs = [pid for pid, start in web_processes(self.app.pid).items() if before.get(pid) != start]
        self.assertTrue(theirs, "the call window has no web process of its own")

        reloaded = self.standin.mark()
        for pid in theirs:
            os.kill(pid, signal.SIGKILL)
        self.wait_released(inhibit["cookie"])
        self.call_page(reloaded)
        self.assertEqual(self.titled(ROOM_1), [call])
        self.assertEqual(self.home_requests(reloaded), [], "the main page was reloaded")
        self.assertEqual(x11.title(self.app.window()), self.home_title)

        # The reloaded page reports its call anew.
        self.in_call()
        self.wait_inhibited(2)

    def test_signing_out_closes_every_call_window(self):
        main = self.start_app()
        self.open_call()
        self.open_call("#call-link-2", ROOM_2)
        self.in_call()
        inhibit = self.wait_inhibited()[0]
        x11.focus(main)
        self.standin.command_result(self.standin.command("click", selector="#signout-link"))
        self.wait_released(inhibit["cookie"])
        wait_for(lambda: not self.titled(ROOM_1) and not self.titled(ROOM_2), 30, "every call window to close")

    def test_a_hidden_call_window_keeps_its_timers_at_full_rate(self):
        self.start_app()
        call = self.open_call("#call-link-timer", ROOM_3)
        wait_for(lambda: self.standin.reports("ticks"), 30, "the call page's timer")
        x11.hide(call)
        mark = self.standin.mark()

        def hidden_reports():
            reports = [r for r in self.standin.reports("ticks", mark) if r["visibility"] == "hidden"]
            return reports if len(reports) >= 3 else None
        reports = wait_for(hidden_reports, 60, "three timer reports from the hidden page")
        first, last = reports[0], reports[-1]
        rate = (last["ticks"] - first["ticks"]) / ((last["at"] - first["at"]) / 1000)
        # Full rate is ten a second; a throttled page gets one.
        self.assertGreater(rate, 5, f"{rate:.1f} ticks a second while hidden")
