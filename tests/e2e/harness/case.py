"""The base of every e2e test class: one stand-in, the desktop fakes and the fake browser per class,
fresh app and clean records per test, a screenshot and the stand-in log kept after each test."""

import json
import re
import shutil
import unittest
from pathlib import Path

from . import sanitizers, x11
from .app import App
from .browser import FakeBrowser
from .desktop import Desktop
from .settings import Settings
from .standin import StandIn


class E2ECase(unittest.TestCase):
    """Runs against the real binary; skipped when there is none built for the stand-in."""

    needs_app = True
    desktop_without = ()

    @classmethod
    def setUpClass(cls):
        cls.settings = Settings.from_env()
        if cls.needs_app and cls.settings.why_no_app():
            raise unittest.SkipTest(cls.settings.why_no_app())
        cls.work = Path(cls.settings.temp) / cls.__name__
        cls.browser = FakeBrowser(cls.work).install()
        cls.desktop = Desktop(cls.work, cls.desktop_without).start()
        cls.addClassCleanup(cls.desktop.stop)
        if cls.needs_app:
            # The binary has the proxy port and the CA compiled in: the stand-in must match both.
            cls.standin = StandIn(Path(cls.settings.ca).parent, cls.work, cls.settings.proxy_port,
                                  cls.settings.site, cls.settings.app_domain, cls.settings.maker)
        else:
            cls.standin = StandIn(cls.work / "standin-ca", cls.work)
        cls.standin.start()
        cls.addClassCleanup(cls.standin.stop)

    def setUp(self):
        self.artifacts = Path(self.settings.artifacts) / type(self).__module__ / _slug(self._testMethodName)
        shutil.rmtree(self.artifacts, ignore_errors=True)
        self.artifacts.mkdir(parents=True)
        self.standin.reset()
        self.desktop.reset()
        self.browser.clear()
        self.app = (App(self.settings.app, self.artifacts, self.settings.sanitizer_runtimes, self.settings.app_id)
                    if self.settings.app else None)
        self.reports_before = set(sanitizers.reports(self.settings.sanitizer_reports))
        self.addCleanup(self._keep_evidence)

    def _keep_evidence(self):
        if self.app and self.app.runs:
            try:
                x11.screenshot(self.artifacts / "last.png")
            except Exception:
                pass
        (self.artifacts / "standin-log.json").write_text(json.dumps(self.standin.log(), indent=1))
        (self.artifacts / "desktop-records.json").write_text(json.dumps(self.desktop.records(), indent=1))
        (self.artifacts / "browser-addresses.txt").write_text("\n".join(self.browser.addresses()))
        if self.app:
            self.app.stop()
        self._fail_on_sanitizer_reports()

    def _fail_on_sanitizer_reports(self):
        """A sanitized build: any report a process wrote during the test (the app, a second start, the
        extension in a web process) fails it; the reports are kept with the test's artifacts."""
        found = [r for r in sanitizers.reports(self.settings.sanitizer_reports) if r not in self.reports_before]
        if not found:
            return
        kept = self.artifacts / "sanitizer"
        kept.mkdir(exist_ok=True)
        for report in found:
            shutil.copy(report, kept / report.name)
        first = found[0].read_text(errors="replace").strip().splitlines()
        raise AssertionError(f"sanitizer reports from {', '.join(r.name for r in found)} (kept in {kept}); "
                             f"the first begins:\n" + "\n".join(first[:40]))

    # ---- helpers shared by the scenarios
    @property
    def home_title(self) -> str:
        return "Inbox · Brindlow"

    def start_app(self) -> int:
        """Starts the binary and returns its main window once it shows the home page."""
        self.app.start()
        self.app.window()
        return self.app.wait_title(self.home_title)

    def home_requests(self, since: int = 0) -> list:
        return self.standin.requests(since, host=self.settings.home_host, path="/")

    def screenshot(self, name: str) -> Path:
        return x11.screenshot(self.artifacts / f"{name}.png")


def _slug(name: str) -> str:
    return re.sub(r"[^A-Za-z0-9_.-]", "_", name)
