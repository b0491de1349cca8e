"""The connect flow: a connect page the web app opens goes to the browser with app=1; the
"brindlow://connected" address that ends the flow brings the app to the place it names, but only
within ten minutes of the hand-off. The ten minutes pass on the app's wall clock alone: it runs under
libfaketime, whose offset the test moves, instead of the test waiting them out."""

import os
from pathlib import Path

from harness.libraries import multiarch_library
from harness.signing import SignInCase
from harness.wait import holds_for, wait_for

FAKETIME = multiarch_library("faketime/libfaketime.so.1")


class ConnectFlow(SignInCase):
    def connect(self) -> str:
        before = len(self.connect_pages())
        self.standin.command("click", selector="#connect-link")
        return wait_for(lambda: len(self.connect_pages()) > before and self.connect_pages()[-1], 30, "the connect page")

    def connect_pages(self) -> list:
        return [a for a in self.browser.addresses() if "/connect/" in a]

    def places(self, since: int) -> list:
        return self.standin.requests(since, host=self.settings.home_host, path="/mail/42")

    def test_the_connect_callback_within_ten_minutes_opens_the_place(self):
        self.browser.complete_flows()
        self.standin.enable_commands()
        self.start_app()
        mark = self.standin.mark()
        self.assertEqual(self.connect(), f"https://{self.settings.home_host}/connect/mailbox?app=1&to=/mail/42")
        self.assertEqual(wait_for(lambda: self.places(mark), 60, "the place the flow named")[0]["method"], "GET")

    def test_only_a_callback_within_ten_minutes_on_the_apps_clock_counts(self):
        self.assertTrue(FAKETIME.exists(), "libfaketime is missing (scripts/install-deps.sh --tests)")
        clock = Path(self.settings.temp) / "app-clock"
        clock.write_text("+0\n")
        faked = {"LD_PRELOAD": str(FAKETIME), "FAKETIME_TIMESTAMP_FILE": str(clock), "FAKETIME_NO_CACHE": "1",
                 "FAKETIME_DONT_FAKE_MONOTONIC": "1"}
        saved = {name: os.environ.get(name) for name in faked}
        os.environ.update(faked)
        try:
            self.standin.enable_commands()
            self.start_app()
        finally:
            for name, value in saved.items():
                if value is None:
                    os.environ.pop(name, None)
                else:
                    os.environ[name] = value
        callback = "brindlow://connected?to=/mail/42"
        # Each step also takes a few real seconds, which the app's clock counts too.
        for offset, opens in ((570, True), (570 + 605, False)):
            with self.subTest(after=offset):
                self.connect()
                clock.write_text(f"+{offset}\n")  # read at the app's next look at the clock
                mark = self.standin.mark()
                self.assertEqual(self.app.again(callback), 0)
                if opens:
                    wait_for(lambda: self.places(mark), 60, "the place within ten minutes")
                else:
                    self.assertTrue(holds_for(lambda: not self.places(mark), 5), "a late callback opened the place")
