"""What one e2e run knows: the binary, the build settings it was made with, and where things go."""

import json
import os
from dataclasses import dataclass, asdict
from pathlib import Path
from urllib.parse import urlsplit

REPO = Path(__file__).resolve().parents[3]
PYTHON = "/usr/bin/python3"  # has python3-gi; another python on PATH may not
ENV_KEY = "BRINDLOW_E2E"


def under_ci() -> bool:
    """CI set to anything but empty, "0" or "false": every test must run there, so a skip is a failure."""
    return os.environ.get("CI", "") not in ("", "0", "false")


@dataclass(frozen=True)
class Settings:
    app: str            # path of the brindlow binary, empty when the target is not built
    artifacts: str      # screenshots and logs are kept here
    proxy: str          # BRINDLOW_PROXY of the build, empty when not built for the stand-in
    ca: str             # BRINDLOW_EXTRA_CA of the build
    site: str
    app_domain: str
    newest_mac: str
    app_id: str
    temp: str = ""      # the run's temp root (HOME and XDG dirs live below it)
    build_number: str = ""  # BRINDLOW_BUILD_NUMBER of the build
    sanitizer_runtimes: str = ""  # a sanitized binary's shared runtimes (":"-separated), empty for a plain build
    sanitizer_reports: str = ""   # where the sanitized processes of the run write their reports
    mac_download: str = ""  # BRINDLOW_MAC_DOWNLOAD of the build: the installer the update offers

    def to_env(self) -> str:
        return json.dumps(asdict(self))

    @staticmethod
    def from_env() -> "Settings":
        return Settings(**json.loads(os.environ[ENV_KEY]))

    @property
    def sanitized(self) -> bool:
        return bool(self.sanitizer_runtimes)

    @property
    def home_host(self) -> str:
        return urlsplit(self.site).hostname

    @property
    def proxy_port(self) -> int:
        return urlsplit(self.proxy).port or 0

    @property
    def maker(self) -> str:
        parts = urlsplit(self.newest_mac)
        return f"{parts.scheme}://{parts.netloc}/"

    def company(self, name: str) -> str:
        return f"https://{name}.{self.app_domain}/"

    def why_no_app(self) -> str:
        """Why scenarios against the binary cannot run here, or "" when they can."""
        if not self.app:
            return "the brindlow target is not built in this tree"
        if not Path(self.app).exists():
            return f"{self.app} does not exist (build the brindlow target)"
        if not self.proxy or not self.ca:
            return ("this build does not talk to the stand-in (BRINDLOW_PROXY/BRINDLOW_EXTRA_CA empty): "
                    "configure it with -C tests/e2e/TestSettings.cmake")
        return ""
