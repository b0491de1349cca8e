"""A fake default application for documents and folders: a desktop entry for the types it is made
default for, whose command only writes the paths it is given into a file."""

import os
import shlex
import subprocess
from pathlib import Path

from .browser import NOT_PRELOADED

DESKTOP_ID = "brindlow-e2e-viewer.desktop"


class FakeViewer:
    def __init__(self, temp: Path, types: tuple = ("application/pdf", "inode/directory")):
        self.record = Path(temp) / "viewer-paths.txt"
        self.command = Path(temp) / "bin" / "fake-viewer"
        self.types = types

    def install(self) -> "FakeViewer":
        """Registers the fake as the default for its types (in the test's own XDG folders)."""
        self.command.parent.mkdir(parents=True, exist_ok=True)
        self.command.write_text("#!/bin/sh\n"
                                f'for a in "$@"; do printf "%s\\n" "$a" >> {shlex.quote(str(self.record))}; done\n')
        self.command.chmod(0o755)
        applications = Path(os.environ["XDG_DATA_HOME"]) / "applications"
        applications.mkdir(parents=True, exist_ok=True)
        (applications / DESKTOP_ID).write_text(
            "[Desktop Entry]\nType=Application\nName=Recording Viewer\n"
            f"Exec={NOT_PRELOADED} {self.command} %f\nMimeType={';'.join(self.types)};\nNoDisplay=true\n")
        for kind in self.types:
            subprocess.run(["xdg-mime", "default", DESKTOP_ID, kind], check=True)
        self.clear()
        return self

    def clear(self):
        self.record.write_text("")

    def paths(self) -> list:
        return self.record.read_text().splitlines() if self.record.exists() else []
