"""Downloads and the cache where the disk lets them down: a tiny file system that fills up in the
middle of a download, and one without user extended attributes, so nothing can be marked. Each is
mounted for the test alone, in the run's own mount namespace. A download that does not fit fails
and leaves nothing of itself, and the next one, with room again, lands under the plain name; a file
that cannot be marked lands whole and is shown rather than opened. The app runs on and polls."""

import ctypes
import os
import unittest
from pathlib import Path

from harness.faults import FaultCase
from harness.session import X_SOCKETS
from harness.wait import holds_for, wait_for
from test_downloads import MARKS, DownloadCase

MNT_DETACH = 2
# A plain download in "slow" mode and an attachment part in it: 96 KiB in pieces.
PACED_SIZE = 96 * 1024


def own_mount_namespace() -> bool:
    """True when this run has a mount namespace of its own, so that mounts stay in it: run.py then
    mounts a folder of X sockets of the run's own over /tmp/.X11-unix (harness/session.py, isolate)."""
    with open("/proc/self/mountinfo") as mounts:
        return any(line.split()[4] == str(X_SOCKETS) for line in mounts)


class StorageCase(DownloadCase, FaultCase):
    def setUp(self):
        if not own_mount_namespace():
            raise unittest.SkipTest("no mount namespace of the run's own to mount a test file system in")
        super().setUp()
        self.downloads.mkdir(parents=True)

    def mount(self, kind: str, target: Path, options: str = ""):
        """A fresh file system of `kind` (tmpfs, ramfs) over `target` until the test ends."""
        target.mkdir(parents=True, exist_ok=True)
        libc = ctypes.CDLL(None, use_errno=True)
        if libc.mount(kind.encode(), str(target).encode(), kind.encode(), 0, options.encode() or None) != 0:
            raise OSError(ctypes.get_errno(), f"mounting {kind} over {target}: {os.strerror(ctypes.get_errno())}")
        self.addCleanup(libc.umount2, str(target).encode(), MNT_DETACH)

    def files(self, folder: Path) -> list:
        return sorted(p.relative_to(folder) for p in folder.rglob("*") if p.is_file()) if folder.exists() else []

    def settled(self, folder: Path) -> list:
        """The files in the folder once they stay as they are for three seconds."""
        def still():
            held = self.files(folder)
            return held if holds_for(lambda: self.files(folder) == held, 3) else None
        return wait_for(still, 60, f"{folder} to settle")


class FullFilesystems(StorageCase):
    def fill(self, folder: Path, leave: int) -> Path:
        """Fills the file system of `folder` up to `leave` bytes free."""
        filler = folder / ".filler"
        stat = os.statvfs(folder)
        filler.write_bytes(b"\0" * max(stat.f_bavail * stat.f_frsize - leave, 0))
        return filler

    def test_a_download_on_a_filesystem_that_fills_up_fails_leaves_nothing_and_the_next_lands(self):
        rows = (
            # (row, the folder on the tiny file system, an attachment or a plain download)
            ("the download folder", "downloads", False),
            ("the cache of attachments", "cache", True),
        )
        for number, (name, where, attachment) in enumerate(rows, 70):
            with self.subTest(name):
                folder = self.downloads if where == "downloads" else self.cache.parent
                self.mount("tmpfs", folder, "size=512k")
                window = self.start_app() if not self.app.running() else self.app.wait_title(self.home_title)
                self.window = window
                filler = self.fill(folder, 32 * 1024)
                file = f"full{number}.zip"
                mark = self.standin.mark()
                if attachment:
                    self.open_part(f"/mail/part/1042/{number}/{file}?mode=slow")
                    self.assertEqual(self.wait_events(mark, "failed")[-1]["stage"], "failed")
                else:
                    self.standin.command("navigate", url=f"/files/{file}?mode=slow")
                    wait_for(lambda: self.standin.requests(mark, path=f"/files/{file}"), 30, "the download asked for")
                self.assertEqual([p for p in self.settled(folder) if p.name != filler.name], [],
                                 "a download that did not fit left something")
                # With room again the same download lands whole, under its plain name.
                filler.unlink()
                mark = self.standin.mark()
                if attachment:
                    self.open_part(f"/mail/part/1042/{number}/{file}?mode=slow")
                    self.wait_events(mark, "done")
                    landed = self.landed(file)
                else:
                    self.standin.command("navigate", url=f"/files/{file}?mode=slow")
                    landed = self.wait_file(file, PACED_SIZE)
                self.assertEqual(landed.stat().st_size, PACED_SIZE)
                self.assertTrue(self.app.running(), self.app.state())
        self.assert_still_polls("After the full disk")


class NoUserXattrs(StorageCase):
    """ramfs keeps no extended attributes: marking fails with "not supported"."""

    def test_downloads_where_nothing_can_be_marked_land_whole_and_are_shown_not_opened(self):
        self.mount("ramfs", self.downloads)
        self.mount("ramfs", self.cache.parent)
        self.window = self.start_app()
        with self.subTest("a plain download"):
            self.standin.command("navigate", url="/files/plain.zip?size=3000")
            file = wait_for(lambda: (self.downloads / "plain.zip").exists() and self.settled(self.downloads), 60,
                            "the download in the folder")
            self.assertEqual(file, [Path("plain.zip")])
            self.assertEqual((self.downloads / "plain.zip").stat().st_size, 3000)
        with self.subTest("a document the page opens"):
            mark = self.standin.mark()
            self.page_does("click", selector="#part-link")
            self.wait_events(mark, "done")
            document = self.landed("quote.pdf")
            status, _, sent = self.standin.fetch(f"https://{self.settings.home_host}/mail/part/1042/2/quote.pdf?download=1")
            self.assertEqual((status, document.read_bytes()), (200, sent))
            # A document that could not be marked is not opened: it is shown in the file manager.
            shown = wait_for(self.desktop.shown_items, 30, "the document shown in the file manager")
            self.assertEqual(shown[0]["uris"], [document.as_uri()])
            self.assertEqual(self.viewer.paths(), [])
        with self.assertRaises(OSError):
            os.getxattr(document, MARKS)
        self.assert_still_polls("After the unmarked files")
