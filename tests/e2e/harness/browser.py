"""A fake default browser: a desktop entry for http, https and mailto whose command only writes
the addresses it is given into a file."""

import os
import shlex
import subprocess
from pathlib import Path

DESKTOP_ID = "brindlow-e2e-browser.desktop"
SCHEMES = ("x-scheme-handler/http", "x-scheme-handler/https", "x-scheme-handler/mailto", "text/html")


class FakeBrowser:
    def __init__(self, temp: Path):
        self.record = Path(temp) / "browser-addresses.txt"
        self.command = Path(temp) / "bin" / "fake-browser"

    def install(self) -> "FakeBrowser":
        """Registers the fake as the default for the schemes (in the test's own XDG folders)."""
        self.command.parent.mkdir(parents=True, exist_ok=True)
        self.command.write_text("#!/bin/sh\n"
                                f'for a in "$@"; do printf "%s\\n" "$a" >> {shlex.quote(str(self.record))}; done\n')
        self.command.chmod(0o755)
        applications = Path(os.environ["XDG_DATA_HOME"]) / "applications"
        applications.mkdir(parents=True, exist_ok=True)
        (applications / DESKTOP_ID).write_text(
            "[Desktop Entry]\nType=Application\nName=Recording Browser\n"
            f"Exec={self.command} %u\nMimeType={';'.join(SCHEMES)};\nNoDisplay=true\n")
        for scheme in SCHEMES:
            subprocess.run(["xdg-mime", "default", DESKTOP_ID, scheme], check=True)
        self.clear()
        return self

    def clear(self):
        self.record.write_text("")

    def addresses(self) -> list:
        return self.record.read_text().splitlines() if self.record.exists() else []
