"""The sign-in swap's watchdog: when the main view does not even start the redeem request within
"swapWait" seconds (its web process stopped), the app restarts itself once; a second hang within ten
minutes of that restart asks the user instead, whose Cancel goes home and whose Restart restarts."""

from pathlib import Path

from harness import x11
from harness.signing import SignInCase
from harness.wait import wait_for

SWAP_WAIT = 3


class SwapWatchdog(SignInCase):
    def defaults(self) -> Path:
        return Path(self.settings.temp) / "home" / ".config" / "brindlow" / "defaults.ini"

    def swap_restarted(self) -> float:
        for line in self.defaults().read_text().splitlines():
            if line.startswith("swapRestarted="):
                return float(line.split("=", 1)[1])
        return 0.0

    def hang_the_redeem(self, pid: int, sign_in: int):
        """Signs in in the browser, stops the app's web processes, hands the callback over."""
        callback = self.callback_for(self.wait_sign_in_address(sign_in))
        self.stop_web_processes(pid)
        mark = self.standin.mark()
        self.hand_over(callback)
        return mark

    def test_a_hung_swap_restarts_once_then_asks(self):
        self.defaults().parent.mkdir(parents=True, exist_ok=True)
        self.defaults().write_text(f"[Numbers]\nswapWait={SWAP_WAIT}\n")
        self.start_signed_out()
        first = self.app.pid

        mark = self.hang_the_redeem(first, 1)
        self.app.wait_exit(60)
        again = self.wait_restarted(first)
        self.assertGreater(self.swap_restarted(), 0)
        self.assertFalse(self.redeems(mark), "the stopped view redeemed the ticket")

        # The new process signs in afresh; its redeem hangs too, and now the user is asked.
        self.wait_sign_in_address(2)
        wait_for(lambda: any(x11.title(w) == "Sign in · Brindlow" for w in x11.windows(again)), 60,
                 "the restarted app to wait for the sign-in")
        restarted_at = self.swap_restarted()
        stopped = self.stop_web_processes(again)
        callback = self.callback_for(self.wait_sign_in_address(2))
        self.hand_over(callback)
        alert = wait_for(lambda: len(x11.windows(again)) >= 2 and x11.windows(again), 60, "the alert")
        x11.screenshot(self.artifacts / "alert.png")
        self.assertEqual(self.swap_restarted(), restarted_at, "restarted automatically twice")

        # Cancel (Escape) takes the main view home, which signs in afresh.
        self.continue_processes(stopped)
        mark = self.standin.mark()
        x11.keys(alert[-1], "Escape")
        wait_for(lambda: self.standin.requests(mark, host=self.settings.home_host, path="/"), 60,
                 "the home page after Cancel")
        self.assertEqual(len(x11.windows(again)), 1)

        # Hung once more, the user presses "Restart Brindlow": the app starts
        # again, and that restart is the user's, not counted as an automatic one.
        callback = self.callback_for(self.wait_sign_in_address(3))
        self.stop_web_processes(again)
        self.hand_over(callback)
        alert = wait_for(lambda: len(x11.windows(again)) >= 2 and x11.windows(again), 60, "the alert again")
        # Its two buttons share the bottom row, Restart Brindlow on the right.
        size = x11.geometry(alert[-1])
        x11.click(alert[-1], size["width"] * 3 // 4, size["height"] - 15)
        self.wait_ended(again)
        self.wait_restarted(again)
        self.assertEqual(self.swap_restarted(), restarted_at)
