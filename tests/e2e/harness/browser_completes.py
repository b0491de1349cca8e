#!/usr/bin/python3
"""The fake browser's completing mode: given an address the app opened, it signs in on the stand-in's
sign-in page, or follows a connect page, and opens the resulting brindlow: address through the
desktop, as a real browser would. Run by the fake browser's command in the background."""

import sys
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parents[1]))

from harness.settings import Settings  # noqa: E402
from harness.signin import browse, hand_to_desktop  # noqa: E402


def main(argv) -> int:
    callback = browse(Settings.from_env(), argv[1])
    if callback:
        hand_to_desktop(callback)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
