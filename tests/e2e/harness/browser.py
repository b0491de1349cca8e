"""A fake default browser: a desktop entry for http, https and mailto whose command writes the
addresses it is given into a file and, when asked, completes the sign-in or connect flow it was
handed (see browser_completes.py)."""

import os
import shlex
import subprocess
from pathlib import Path

from .settings import PYTHON

DESKTOP_ID = "brindlow-e2e-browser.desktop"
SCHEMES = ("x-scheme-handler/http", "x-scheme-handler/https", "x-scheme-handler/mailto", "text/html")
COMPLETES = Path(__file__).resolve().parent / "browser_completes.py"
# A sanitized app preloads its runtime for the engine's processes; the fakes it starts are not
# instrumented and go without it (it would check the shell and Python for leaks at their exit).
NOT_PRELOADED = "env -u LD_PRELOAD"


class FakeBrowser:
    def __init__(self, temp: Path):
        self.record = Path(temp) / "browser-addresses.txt"
        self.command = Path(temp) / "bin" / "fake-browser"
        # While this file exists, the browser also completes the sign-ins and connect flows it is given.
        self.completing = Path(temp) / "browser-completes"

    def install(self) -> "FakeBrowser":
        """Registers the fake as the default for the schemes (in the test's own XDG folders)."""
        self.command.parent.mkdir(parents=True, exist_ok=True)
        self.command.write_text("#!/bin/sh\n"
                                f'for a in "$@"; do printf "%s\\n" "$a" >> {shlex.quote(str(self.record))}; done\n'
                                f'if [ -e {shlex.quote(str(self.completing))} ]; then\n'
                                f'  for a in "$@"; do {PYTHON} {shlex.quote(str(COMPLETES))} "$a" & done\n'
                                'fi\n')
        self.command.chmod(0o755)
        applications = Path(os.environ["XDG_DATA_HOME"]) / "applications"
        applications.mkdir(parents=True, exist_ok=True)
        (applications / DESKTOP_ID).write_text(
            "[Desktop Entry]\nType=Application\nName=Recording Browser\n"
            f"Exec={NOT_PRELOADED} {self.command} %u\nMimeType={';'.join(SCHEMES)};\nNoDisplay=true\n")
        for scheme in SCHEMES:
            subprocess.run(["xdg-mime", "default", DESKTOP_ID, scheme], check=True)
        self.clear()
        return self

    def clear(self):
        self.record.write_text("")
        self.completing.unlink(missing_ok=True)

    def complete_flows(self, on: bool = True):
        """From now on the browser signs in (or connects) on the pages it is given and opens the
        brindlow: address that ends the flow through the desktop."""
        if on:
            self.completing.touch()
        else:
            self.completing.unlink(missing_ok=True)

    def addresses(self) -> list:
        return self.record.read_text().splitlines() if self.record.exists() else []
