"""The engine's processes killed at the worst moments, as a crash would end them: the web process in
the middle of a download and of the redeem of a sign-in, the network process in the middle of a
download and of a page load. The app stays up and shows the web app again; no file is left half
written under a user's name (a download either lands whole and marked or leaves nothing); the
ticket is redeemed at most once; and the polls, which go through the app's own HTTP client and not
the engine's, go on and announce new mail once, nothing twice."""

import os
from pathlib import Path

from harness.faults import NETWORK_PROCESS, WEB_PROCESS, FaultCase, kill_engine
from harness.signing import SignInCase
from harness.wait import holds_for, wait_for
from test_downloads import MARKS, DownloadCase

# A plain download in "slow" mode: 96 KiB in pieces over about five seconds.
PACED_SIZE = 96 * 1024


class KilledDuringDownloads(DownloadCase, FaultCase):
    def setUp(self):
        super().setUp()
        self.downloads.mkdir(parents=True)

    def whole_or_nothing(self, folder: Path, name: str) -> list:
        """Waits until the folder holds nothing of the download, or its file whole and marked (a
        finished download is marked after its last byte), and nothing beside it (the engine's side
        files)."""
        def files() -> list:
            return sorted(p for p in folder.rglob("*") if p.is_file() and p.name.startswith(name)) if folder.exists() \
                else []

        def final() -> bool:
            held = files()
            if not held:
                return True
            if [p.name for p in held] != [name]:
                return False
            size = held[0].stat().st_size
            return size == PACED_SIZE and MARKS in os.listxattr(held[0])
        try:
            # The test build ends a download that receives nothing for 10 s: within 30 s it has ended.
            wait_for(lambda: final() and holds_for(final, 2), 30, "the download to land whole or leave nothing")
        except AssertionError:
            self.fail(f"left in {folder}: " + ", ".join(f"{p.name} ({p.stat().st_size} bytes)" for p in files()))
        return [p.name for p in files()]

    def killed_during_downloads(self, rows: tuple):
        for number, name, process, attachment in rows:
            with self.subTest(name):
                # Each row with an app of its own: a page whose fetches died with a network process may
                # take no more commands.
                self.app.stop()
                mark = self.standin.mark()
                self.window = self.start_app()
                self.wait_primed(since=mark)
                file = f"killed{number}.zip"
                path, folder = (f"/mail/part/1042/{number}/{file}", self.cache) if attachment else \
                    (f"/files/{file}", self.downloads)
                if attachment:
                    self.open_part(f"{path}?mode=slow")
                else:
                    self.standin.command("navigate", url=f"{path}?mode=slow")
                # In the middle: the server has begun and the destination is taken.
                wait_for(lambda: self.standin.requests(mark, path=path) and any(p.name == file for p in folder.rglob("*")),
                         30, "the download under way")
                kill_engine(self.app.pid, process)
                self.whole_or_nothing(folder, file)
                self.app.wait_title(self.home_title, 60)
                self.assert_still_polls(f"After the {name}")

    def test_a_download_whose_engine_process_is_killed_lands_whole_or_leaves_nothing(self):
        # A download whose network process died is never ended by the engine: the stall watch ends it.
        self.killed_during_downloads((
            # (number, row, the process killed, an attachment or a plain download)
            (50, "web process during an attachment", WEB_PROCESS, True),
            (51, "web process during a plain download", WEB_PROCESS, False),
            (52, "network process during an attachment", NETWORK_PROCESS, True),
            (53, "network process during a plain download", NETWORK_PROCESS, False),
        ))


class KilledDuringAPageLoad(FaultCase):
    def test_the_network_process_killed_while_a_page_loads_leaves_the_app_trying_again_and_polling(self):
        self.standin.enable_commands()
        self.start_app()
        self.wait_primed()
        mark = self.standin.mark()
        # A page of the web app whose server never answers: the load is in flight until the kill.
        self.standin.command("navigate", url="/mail/?hold=1")
        wait_for(lambda: self.standin.log(mark, kind="held"), 30, "the page asked for")
        kill_engine(self.app.pid, NETWORK_PROCESS)
        # The failed load shows the error page, which tries the home page again every five seconds
        # until the web app is back, served by the engine's new network process.
        self.app.wait_title(self.home_title, 60)
        self.assert_still_polls("After the page load")


class KilledDuringTheRedeem(SignInCase, FaultCase):
    def test_the_web_process_killed_during_the_redeem_redeems_at_most_once_and_signs_in_afresh(self):
        # A watchdog longer than the test: what the app does after the kill is its own recovery.
        defaults = Path(self.settings.temp) / "home" / ".config" / "brindlow" / "defaults.ini"
        defaults.parent.mkdir(parents=True, exist_ok=True)
        defaults.write_text("[Numbers]\nswapWait=600\n")
        self.addCleanup(defaults.unlink, missing_ok=True)
        self.start_signed_out()
        callback = self.callback_for(self.wait_sign_in_address())
        # Stopped first so that the redeem is surely under way in it when it dies.
        stopped = self.stop_web_processes(self.app.pid)
        mark = self.standin.mark()
        self.hand_over(callback)
        wait_for(lambda: holds_for(self.app.running, 2), 10, "the app to take the callback")
        kill_engine(self.app.pid, WEB_PROCESS)
        self.continue_processes(stopped)
        # The view starts over at home; still signed out, the app asks for a new sign-in.
        self.wait_sign_in_address(2)
        self.assertLessEqual(len(self.redeems(mark)), 1, "the ticket was redeemed twice")
        self.assertTrue(self.app.running(), self.app.state())
        # The new sign-in completes as usual.
        callback = self.callback_for(self.wait_sign_in_address(2))
        mark = self.standin.mark()
        self.hand_over(callback)
        redeem = self.wait_redeem(mark)
        self.assertEqual(redeem["status"], 303, redeem.get("note"))
        self.app.wait_title("Acme · Brindlow")
        # Signed in, the app polls the notices of every company with the session.
        wait_for(lambda: [e for e in self.standin.requests(redeem["seq"], path="/api/notices")
                          if "brindlow_session" in e["cookies"]], 30, "a poll with the session")
        self.assertTrue(self.app.running(), self.app.state())
