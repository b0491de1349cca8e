"""Downloads that go wrong: a server that stops sending and keeps the connection, or never answers;
a body sent compressed, whole or cut off; an error answered as an attachment; a document no
application opens; and the download engine's own side files in the folder. Whatever goes wrong, the
page hears "failed" where it asked, nothing half-made stays behind, and no name is lost for the
next try."""

import gzip
import shutil

from harness.wait import holds_for, wait_for
from test_downloads import DownloadCase


class FailingAttachments(DownloadCase):
    def setUp(self):
        super().setUp()
        self.window = self.start_app()

    def wait_end(self, since: int, timeout: float = 60) -> list:
        """The page's file-download events after `since`, once the download said "done" or "failed"."""
        return wait_for(lambda: (lambda seen: seen if any(e["stage"] in ("done", "failed") for e in seen) else None)(
            self.events(since)), timeout, "a 'done' or 'failed' file-download event")

    def test_a_compressed_attachment_is_done_when_whole_and_failed_when_cut(self):
        # The file is incompressible, so gzip makes it a little larger than it is: its length on the
        # wire is more than the bytes that land, whole or not.
        rows = (
            ("whole", "gzip", "done"),
            ("cut half-way", "gzip-cut", "failed"),
        )
        for number, (name, mode, stage) in enumerate(rows, 20):
            with self.subTest(name):
                self.viewer.clear()
                before = self.cached()
                mark = self.standin.mark()
                self.open_part(f"/mail/part/1042/{number}/noise.zip?mode={mode}")
                events = self.wait_end(mark)
                self.assertEqual(events[-1]["stage"], stage, events)
                if stage == "done":
                    file = self.landed("noise.zip")
                    status, _, sent = self.standin.fetch(
                        f"https://{self.settings.home_host}/mail/part/1042/{number}/noise.zip?mode={mode}")
                    self.assertEqual(status, 200)
                    self.assertEqual(file.read_bytes(), gzip.decompress(sent), "the file as the server had it")
                    wait_for(self.desktop.shown_items, 30, "the archive shown in the file manager")
                else:
                    self.assertTrue(holds_for(lambda: self.cached() == before, 3), self.cached())

    def test_a_stalled_attachment_fails_and_leaves_nothing(self):
        # The test build gives up on a download that receives nothing for 10 s (a minute in a release).
        rows = (
            ("stops sending after its first bytes, keeping the connection", "stall", "big.pdf"),
            ("never answers", "silent", ""),
        )
        for number, (name, mode, heard) in enumerate(rows, 30):
            with self.subTest(name):
                before = self.cached()
                mark = self.standin.mark()
                self.open_part(f"/mail/part/1042/{number}/big.pdf?mode={mode}")
                events = self.wait_end(mark, timeout=90)
                self.assertEqual((events[-1]["stage"], events[-1]["name"]), ("failed", heard), events)
                self.assertNotIn("done", [e["stage"] for e in events])
                ended = len(self.events(mark))
                self.assertTrue(holds_for(lambda: len(self.events(mark)) == ended and self.cached() == before, 3),
                                "progress went on after the failure, or a file stayed")
                self.assertEqual(self.viewer.paths(), [])
                self.assertEqual(self.desktop.shown_items(), [])

    def test_a_document_no_application_opens_is_shown_in_the_file_manager(self):
        # Nothing on this desktop plays audio: the opening fails, and the file is shown instead.
        mark = self.standin.mark()
        self.open_part("/mail/part/1042/11/voice.mp3")
        self.wait_events(mark, "done")
        file = self.landed("voice.mp3")
        shown = wait_for(self.desktop.shown_items, 30, "the file shown in the file manager")
        self.assertEqual(shown[0]["uris"], [file.as_uri()])
        self.assertEqual(self.viewer.paths(), [])


class FailingPlainDownloads(DownloadCase):
    def setUp(self):
        super().setUp()
        self.downloads.mkdir(parents=True)
        self.window = self.start_app()

    def test_a_download_answered_with_an_error_leaves_nothing_and_the_retry_takes_the_plain_name(self):
        mark = self.standin.mark()
        self.standin.command("navigate", url="/files/report.zip?status=404")
        wait_for(lambda: self.standin.requests(mark, path="/files/report.zip"), 30, "the request")
        # The engine asks where the file goes before it fails: what was made for it goes again.
        wait_for(lambda: holds_for(lambda: not list(self.downloads.iterdir()), 3), 30,
                 "the download folder to stay empty")
        self.standin.command("navigate", url="/files/report.zip?size=3000")
        self.wait_file("report.zip", 3000)
        self.assertEqual(sorted(p.name for p in self.downloads.iterdir()), ["report.zip"])

    def test_the_engines_side_files_neither_block_a_name_nor_are_taken_as_one(self):
        rows = (
            # (row, what lies in the folder, the download, the name it lands under)
            ("a side file left beside the name", ["brochure.zip.wkdownload"], "/files/brochure.zip",
             "brochure 2.zip"),
            ("an older side file left beside the name", ["brochure.zip.wkdownload~"], "/files/brochure.zip",
             "brochure 2.zip"),
            ("a suggested name that is a side file", [], "/files/odd/sidefile", "offer.pdf_wkdownload"),
        )
        for name, lying, path, lands in rows:
            with self.subTest(name):
                shutil.rmtree(self.downloads)
                self.downloads.mkdir()
                for leftover in lying:
                    (self.downloads / leftover).write_bytes(b"left over")
                self.standin.command("navigate", url=path)
                self.wait_file(lands)
                for leftover in lying:
                    self.assertEqual((self.downloads / leftover).read_bytes(), b"left over")
                self.assertEqual(sorted(p.name for p in self.downloads.iterdir()), sorted([lands, *lying]))
