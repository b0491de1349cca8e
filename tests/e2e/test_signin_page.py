"""The waiting page while the user signs in in the browser: it opens the browser again, copies the
sign-in address for another browser, and goes back to the web app, after which the browser's
callback is no longer taken."""

import subprocess
from pathlib import Path

from harness import x11
from harness.settings import PYTHON
from harness.signing import SignInCase
from harness.wait import wait_for

CLIPBOARD = Path(__file__).resolve().parent / "harness" / "clipboard.py"


def clipboard() -> str:
    return subprocess.run([PYTHON, str(CLIPBOARD)], capture_output=True, text=True, timeout=30).stdout


class WaitingPage(SignInCase):
    # The page's buttons in focus order: Back, Open again, Copy link. Keys move the focus from where
    # the last press left it.

    def test_open_again_copy_link_and_back(self):
        window = self.start_signed_out()
        address = self.wait_sign_in_address()

        x11.keys(window, "Tab", "Tab", "Return")
        wait_for(lambda: self.sign_in_addresses().count(address) == 2, 20, "the browser to be opened again")

        self.app.window()
        x11.keys(window, "Tab", "Return")
        wait_for(lambda: clipboard() == address, 20, "the sign-in address on the clipboard")
        self.assertEqual(self.sign_in_addresses(), [address, address])

        # Back goes to the web app (signed in now) and forgets the sign-in: its callback is ignored.
        self.require_sign_in(False)
        callback = self.callback_for(address)
        x11.keys(window, "shift+Tab", "shift+Tab", "Return")
        self.app.wait_title(self.home_title)
        mark = self.standin.mark()
        self.hand_over(callback)
        self.no_redeem_for(5, mark)
