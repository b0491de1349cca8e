"""The app starts, shows the web app's home page and takes the page's title. `--version` answers
with the version and build number without starting anything, also beside a running app."""

import re
import subprocess

from harness import x11
from harness.case import E2ECase
from harness.settings import REPO
from harness.wait import holds_for


def project_version() -> str:
    found = re.search(r"project\(brindlow VERSION ([0-9.]+)", (REPO / "CMakeLists.txt").read_text())
    return found.group(1)


class Launch(E2ECase):
    def test_app_starts_on_the_home_page_titled_by_the_page(self):
        self.start_app()
        first = self.home_requests()[0]
        self.assertEqual((first["method"], first["status"]), ("GET", 200))
        x11.painted_screenshot(self.artifacts / "home.png")

    def test_window_title_follows_the_page_title(self):
        self.standin.enable_commands()
        self.start_app()
        for name, text, title in (("any title", "Inbox (4) · Brindlow", "Inbox (4) · Brindlow"),
                                  ("empty title", "", "Brindlow")):
            with self.subTest(name):
                self.standin.command_result(self.standin.command("title", text=text))
                self.app.wait_title(title, 20)

    def test_version_and_help_answer_at_once_also_beside_the_running_app(self):
        expected = f"Brindlow {project_version()} (build {self.settings.build_number})\n"
        for running in (False, True):
            with self.subTest(running=running):
                if running:
                    self.start_app()
                said = subprocess.run([self.settings.app, "--version"], capture_output=True, text=True, timeout=20)
                self.assertEqual((said.returncode, said.stdout), (0, expected))
                self.assertEqual(self.standin.requests(host=self.settings.home_host, path="/")[1:], [],
                                 "--version loaded the home page")
        helped = subprocess.run([self.settings.app, "--help"], capture_output=True, text=True, timeout=20)
        self.assertEqual(helped.returncode, 0)
        self.assertRegex(helped.stdout, r"--version +Show the version and build number")
        self.assertTrue(holds_for(self.app.running, 1))
