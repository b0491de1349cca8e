"""Attachments and downloads: an attachment the page opens lands in a fresh folder of the
attachments cache, marked with where it came from, the page hears "start", "progress" and "done" (or
"again", or "failed"), and then a document opens in its default application while anything else is
shown in the file manager; any other download lands in the user's XDG download folder beside what
is there, under a name of its own; the cache is gone at the next start, the downloads stay."""

import json
import os
import shutil
from pathlib import Path

from harness import x11
from harness.case import E2ECase
from harness.viewer import FakeViewer
from harness.wait import holds_for, wait_for

ORIGIN = "user.xdg.origin.url"
MARKS = "user.brindlow.quarantine"
# The test's own XDG download folder, with a space, so only a reading of user-dirs.dirs finds it.
DOWNLOAD_DIR = "Incoming files"
# Characters that reorder a name's letters on screen or do not show at all.
INVISIBLE = set("\u200b\u200c\u200d\u200e\u200f\u202a\u202b\u202c\u202d\u202e\u2066\u2067\u2068\u2069\u2060\ufeff")


class DownloadCase(E2ECase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.viewer = FakeViewer(cls.work).install()
        home = Path(cls.settings.temp) / "home"
        (home / ".config" / "user-dirs.dirs").write_text(f'XDG_DOWNLOAD_DIR="$HOME/{DOWNLOAD_DIR}"\n')
        cls.downloads = home / DOWNLOAD_DIR
        cls.cache = home / ".cache" / "Brindlow" / "Attachments"
        cls.home = home

    def setUp(self):
        super().setUp()
        self.viewer.clear()
        shutil.rmtree(self.downloads, ignore_errors=True)
        self.standin.enable_commands()

    # ---- the page
    def events(self, since: int) -> list:
        """In the order the page dispatched them: each page load's in its own order, loads in the order
        they were first heard from (the reports may reach the stand-in out of order)."""
        reports = [r for r in self.standin.reports("file-download", since=since) if r["role"] == "page"]
        loads: dict = {}
        for r in reports:
            loads.setdefault(r.get("load"), len(loads))
        reports.sort(key=lambda r: (loads[r.get("load")], r.get("seq", 0)))
        return [r["detail"] for r in reports]

    def wait_events(self, since: int, last: str, timeout: float = 60) -> list:
        """The page's file-download events after `since`, once one of stage `last` arrived."""
        return wait_for(lambda: (lambda seen: seen if any(e["stage"] == last for e in seen) else None)(
            self.events(since)), timeout, f"a {last!r} file-download event")

    def page_does(self, do: str, **fields):
        """A command the page runs inside a real click, as a user's own action."""
        command = self.standin.command(do, gesture=True, **fields)
        wait_for(lambda: [r for r in self.standin.reports("armed") if r.get("command") == command], 30,
                 "the page to wait for a click")
        # Each click somewhere else: xdotool waits long for a pointer moved to where it already is.
        x11.click(self.window, 200 + 10 * (command % 40), 200)
        self.standin.command_result(command)

    def open_part(self, path: str):
        self.page_does("open", url=f"https://{self.settings.home_host}{path}")

    # ---- the files
    def cached(self) -> list:
        return sorted(p for p in self.cache.rglob("*") if p.is_file()) if self.cache.exists() else []

    def landed(self, name: str, timeout: float = 60) -> Path:
        return wait_for(lambda: next((p for p in self.cached() if p.name == name), None), timeout,
                        f"{name} in the attachments cache")

    def marks(self, path: Path) -> dict:
        return {"origin": os.getxattr(path, ORIGIN).decode(), **json.loads(os.getxattr(path, MARKS))}

    def wait_file(self, name: str, size: int = None, timeout: float = 60) -> Path:
        """Waits until the download has finished: the file is marked only then, after its last byte."""
        path = self.downloads / name

        def finished() -> bool:
            if not path.is_file() or (size is not None and path.stat().st_size != size):
                return False
            return MARKS in os.listxattr(path)
        wait_for(finished, timeout, f"{name} finished in the download folder")
        return path


class Attachments(DownloadCase):
    def setUp(self):
        super().setUp()
        self.window = self.start_app()

    def test_a_clicked_document_lands_marked_in_a_folder_of_its_own_and_opens(self):
        mark = self.standin.mark()
        self.page_does("click", selector="#part-link")
        events = self.wait_events(mark, "done")
        self.assertEqual(events[0], {"stage": "start"})
        self.assertEqual(events[-1], {"stage": "done", "name": "quote.pdf", "percent": 100})

        file = self.landed("quote.pdf")
        self.assertEqual(file.parent.parent, self.cache)
        self.assertRegex(file.parent.name, r"^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")
        marks = self.marks(file)
        self.assertEqual(marks["origin"], f"https://{self.settings.home_host}/mail/part/1042/2/quote.pdf?download=1")
        self.assertEqual(marks["type"], "emailAttachment")
        self.assertEqual(marks["agentName"], "Brindlow")
        self.assertEqual(marks["agentBundleIdentifier"], self.settings.app_id)
        wait_for(lambda: self.viewer.paths() == [str(file)], 30, "the document in its default application")
        self.assertEqual(self.desktop.shown_items(), [])

    def test_a_slow_document_opened_by_script_reports_progress_with_percent(self):
        mark = self.standin.mark()
        self.open_part("/mail/part/1042/3/report.pdf?mode=slow")
        events = self.wait_events(mark, "done")
        stages = [e["stage"] for e in events]
        self.assertEqual(stages[0], "start")
        self.assertEqual(stages[-1], "done")
        progress = [e for e in events if e["stage"] == "progress"]
        self.assertTrue(progress, stages)
        with_percent = [e for e in progress if "percent" in e]
        self.assertTrue(with_percent, progress)
        self.assertTrue(all(e["name"] == "report.pdf" and 0 <= e["percent"] <= 100 for e in with_percent), progress)
        file = self.landed("report.pdf")
        wait_for(lambda: str(file) in self.viewer.paths(), 30, "the document in its default application")

    def test_an_archive_is_shown_in_the_file_manager_and_a_second_ask_while_it_runs_says_again(self):
        mark = self.standin.mark()
        # One click opens the part twice, so the second ask surely comes while the first still runs.
        self.page_does("open", url=f"https://{self.settings.home_host}/mail/part/1042/4/photos.zip?mode=slow", times=2)
        events = self.wait_events(mark, "done")
        stages = [e["stage"] for e in events]
        self.assertEqual(stages.count("start"), 1, stages)
        again = [e for e in events if e["stage"] == "again"]
        self.assertEqual(len(again), 1, stages)
        self.assertEqual(stages.count("done"), 1, stages)
        file = self.landed("photos.zip")
        self.assertEqual(len([r for r in self.standin.requests(path="/mail/part/1042/4/photos.zip")]), 1,
                         "asking again started nothing")
        shown = wait_for(self.desktop.shown_items, 30, "the archive shown in the file manager")
        self.assertEqual(shown[0]["method"], "ShowItems")
        self.assertEqual(shown[0]["uris"], [file.as_uri()])
        self.assertEqual(self.viewer.paths(), [])
        self.assertEqual(self.marks(file)["type"], "emailAttachment")

    def test_without_a_length_there_is_progress_but_no_percent(self):
        mark = self.standin.mark()
        self.open_part("/mail/part/1042/6/stream.zip?mode=unsized")
        events = self.wait_events(mark, "done")
        progress = [e for e in events if e["stage"] == "progress"]
        self.assertTrue(progress, events)
        self.assertTrue(all("percent" not in e for e in events if e["stage"] != "start"), events)
        self.landed("stream.zip")

    def test_a_cut_short_attachment_fails_and_leaves_nothing(self):
        mark = self.standin.mark()
        self.open_part("/mail/part/1042/5/broken.pdf?mode=short")
        events = self.wait_events(mark, "failed")
        self.assertEqual(events[-1]["stage"], "failed")
        self.assertEqual(events[-1]["name"], "broken.pdf")
        self.assertNotIn("done", [e["stage"] for e in events])
        self.assertTrue(holds_for(lambda: not list(self.cache.glob("*")), 3), list(self.cache.rglob("*")))
        self.assertEqual(self.viewer.paths(), [])
        self.assertEqual(self.desktop.shown_items(), [])

    def test_after_a_restart_the_cache_is_gone_and_plain_downloads_stay(self):
        self.page_does("click", selector="#part-link")
        attachment = self.landed("quote.pdf")
        mark = self.standin.mark()
        self.standin.command("navigate", url="/files/keep.zip?size=2000")
        kept = wait_for(lambda: (self.downloads / "keep.zip").exists() and self.standin.requests(mark, path="/files/keep.zip")
                        and (self.downloads / "keep.zip"), 60, "the plain download")
        wait_for(lambda: kept.stat().st_size == 2000, 30, "the plain download to finish")
        self.app.stop()
        self.window = self.start_app()
        wait_for(lambda: not attachment.exists(), 30, "the attachments cache emptied at start")
        self.assertFalse(self.cache.exists())
        self.assertEqual(kept.stat().st_size, 2000)


class PlainDownloads(DownloadCase):
    def setUp(self):
        super().setUp()
        self.downloads.mkdir(parents=True)
        self.window = self.start_app()

    def test_a_download_beside_a_file_of_the_same_name_lands_numbered_and_the_file_stays(self):
        existing = self.downloads / "brochure.zip"
        existing.write_bytes(b"the user's own brochure")
        mark = self.standin.mark()
        self.standin.command("click", selector="#download-link")
        numbered = self.wait_file("brochure 2.zip", 65536)
        self.assertEqual(existing.read_bytes(), b"the user's own brochure")
        self.assertEqual(os.getxattr(numbered, ORIGIN).decode(),
                         f"https://{self.settings.home_host}/files/brochure.zip")
        self.assertEqual(json.loads(os.getxattr(numbered, MARKS))["type"], "webDownload")
        self.assertFalse(os.listxattr(existing), "the existing file was marked")
        self.assertTrue(holds_for(lambda: not self.events(mark) and not self.viewer.paths()
                                  and not self.desktop.shown_items(), 3),
                        "a plain download told the page, or was opened or shown")
        self.assertEqual(sorted(p.name for p in self.downloads.iterdir()), ["brochure 2.zip", "brochure.zip"])
        self.assertEqual(x11.title(self.window), self.home_title, "the page stays")

    def test_two_downloads_of_one_name_at_once_land_as_two_files(self):
        self.standin.command("navigate", url="/files/twice.zip?mode=slow")
        # The second starts once the first has its file and is still being written.
        wait_for(lambda: (self.downloads / "twice.zip").exists(), 60, "the first download under way")
        self.standin.command("navigate", url="/files/twice.zip?mode=slow&again=1")
        self.wait_file("twice.zip", 96 * 1024)
        self.wait_file("twice 2.zip", 96 * 1024)
        self.assertEqual(sorted(p.name for p in self.downloads.iterdir()), ["twice 2.zip", "twice.zip"])

    def test_a_document_sent_as_attachment_and_a_type_the_engine_cannot_show_are_saved(self):
        self.standin.command("navigate", url="/files/guide.pdf")
        guide = self.wait_file("guide.pdf")
        self.assertTrue(guide.read_bytes().startswith(b"%PDF-"))
        self.standin.command("navigate", url="/files/data.bin?bare=1&size=3000")
        self.wait_file("data.bin", 3000)
        self.assertTrue(holds_for(lambda: not self.viewer.paths(), 2), "a plain download was opened")
        self.assertEqual(x11.title(self.window), self.home_title)

    def test_names_that_try_to_leave_or_hide_land_as_one_plain_file_in_the_folder(self):
        before = {p for p in self.home.rglob("*") if p.is_file()}
        cases = ("climb", "absolute", "backslash", "hidden", "dots", "control", "long", "reversed", "invisible")
        names = {}
        for case in cases:
            with self.subTest(case):
                there = set(self.downloads.iterdir())
                mark = self.standin.mark()
                self.standin.command("navigate", url=f"/files/odd/{case}")
                wait_for(lambda: self.standin.requests(mark, path=f"/files/odd/{case}"), 30, "the request")
                new = wait_for(lambda: [p for p in self.downloads.iterdir() if p not in there and p.is_file()
                                        and p.stat().st_size == 1000], 60, f"the {case} download")
                self.assertEqual(len(new), 1, new)
                name = new[0].name
                names[case] = name
                self.assertFalse(name.startswith("."), name)
                self.assertNotIn("/", name)
                self.assertTrue(all(ord(c) >= 0x20 and ord(c) != 0x7F for c in name), repr(name))
                self.assertFalse(INVISIBLE & set(name), f"{name!r} holds characters that hide or reorder it")
                self.assertLessEqual(len(name.encode()), 240)
        (self.artifacts / "odd-names.json").write_text(json.dumps(names, indent=1, ensure_ascii=False))
        outside = {p for p in self.home.rglob("*") if p.is_file()} - before
        self.assertEqual({p for p in outside if p.parent != self.downloads and "Brindlow" not in p.parts
                          and ".cache" not in p.parts and ".local" not in p.parts and ".config" not in p.parts},
                         set(), "a file landed outside the download folder")
        self.assertFalse(Path("/tmp/absolute.txt").exists())


class UnwritableCache(DownloadCase):
    """The attachments cache cannot be made (a file stands where its folder would be)."""

    def setUp(self):
        super().setUp()
        blocker = self.home / ".cache" / "Brindlow"
        shutil.rmtree(blocker, ignore_errors=True)
        blocker.write_text("not a folder")
        self.addCleanup(blocker.unlink)
        self.window = self.start_app()

    def test_an_attachment_that_cannot_be_written_fails_and_leaves_nothing(self):
        before = {p for p in self.home.rglob("*")}
        mark = self.standin.mark()
        self.open_part("/mail/part/1042/2/quote.pdf")
        events = self.wait_events(mark, "failed")
        stages = [e["stage"] for e in events]
        self.assertEqual((stages[0], stages[-1]), ("start", "failed"), stages)
        self.assertNotIn("done", stages)
        self.assertEqual((self.home / ".cache" / "Brindlow").read_text(), "not a folder")
        created = {p for p in self.home.rglob("*") if "quote" in p.name} - before
        self.assertEqual(created, set())
        self.assertEqual(self.viewer.paths(), [])


class NoFileManager(DownloadCase):
    """No file manager answers on the bus: a finished attachment's folder opens instead."""

    desktop_without = ("file-manager",)

    def setUp(self):
        super().setUp()
        self.window = self.start_app()

    def test_an_archive_opens_its_folder(self):
        mark = self.standin.mark()
        self.open_part("/mail/part/1042/7/letters.zip")
        self.wait_events(mark, "done")
        file = self.landed("letters.zip")
        wait_for(lambda: self.viewer.paths() == [str(file.parent)], 30, "the archive's folder opened")
