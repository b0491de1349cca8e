"""Starting, steering and stopping the stand-in web app from a test."""

import json
import ssl
import subprocess
import urllib.error
import urllib.parse
import urllib.request
from pathlib import Path
from typing import Optional

from . import session
from .settings import PYTHON, REPO
from .wait import wait_for

SCRIPT = REPO / "tools" / "standin" / "standin.py"


class StandIn:
    def __init__(self, state: Path, work: Path, port: int = 0, site: str = None, app_domain: str = None,
                 maker: str = None):
        self.state, self.work, self.port = Path(state), Path(work), port
        self.hosts = [("--site", site), ("--app-domain", app_domain), ("--maker", maker)]
        self.process: Optional[subprocess.Popen] = None
        self.info = {}

    # ---- process
    def start(self, timeout: float = 20) -> "StandIn":
        self.work.mkdir(parents=True, exist_ok=True)
        ready = self.work / "standin-ready.json"
        ready.unlink(missing_ok=True)
        args = [PYTHON, str(SCRIPT), "--port", str(self.port), "--control-port", "0",
                "--state", str(self.state), "--ready-file", str(ready), "--quiet"]
        args += [a for option, value in self.hosts if value for a in (option, value)]
        with open(self.work / "standin.out", "ab") as out:
            self.process = subprocess.Popen(args, stdout=out, stderr=subprocess.STDOUT)
        wait_for(lambda: ready.exists() or self.process.poll() is not None, timeout, "the stand-in to listen")
        if self.process.poll() is not None:
            raise RuntimeError(f"the stand-in did not start: {(self.work / 'standin.out').read_text()[-2000:]}")
        self.info = json.loads(ready.read_text())
        return self

    def stop(self, timeout: float = 10) -> Optional[int]:
        code, self.process = session.stop(self.process, timeout), None
        return code

    @property
    def proxy(self) -> str:
        return f"http://127.0.0.1:{self.info['proxyPort']}"

    @property
    def ca(self) -> str:
        return self.info["ca"]

    @property
    def home(self) -> str:
        return self.info["hosts"]["home"]

    # ---- control port
    def control(self, method: str, endpoint: str, body=None, /, **query):
        url = f"http://127.0.0.1:{self.info['controlPort']}{endpoint}"
        if query:
            url += "?" + urllib.parse.urlencode(query)
        data = json.dumps(body if body is not None else {}).encode() if method == "POST" else None
        request = urllib.request.Request(url, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        with _direct.open(request, timeout=30) as reply:
            return json.loads(reply.read())

    def reset(self):
        return self.control("POST", "/reset")

    def down(self, host: str = None, how: str = "refuse"):
        return self.control("POST", "/down", {"how": how, **({"host": host} if host else {})})

    def up(self, host: str = None):
        return self.control("POST", "/up", {"host": host} if host else {})

    def log(self, since: int = 0, **filters) -> list:
        return self.control("GET", "/log", since=since, **filters)["entries"]

    def mark(self) -> int:
        """The sequence number of the newest log entry: pass it as `since` to see only what follows."""
        return self.control("GET", "/log", since=0, kind="none")["last"]

    def requests(self, since: int = 0, **filters) -> list:
        return self.log(since, kind="request", **filters)

    def reports(self, event: str = None, since: int = 0) -> list:
        filters = {"event": event} if event else {}
        return self.log(since, kind="report", **filters)

    def enable_commands(self, on: bool = True):
        return self.control("POST", "/commands/enable", {"on": on})

    def command(self, do: str, **fields) -> int:
        return self.control("POST", "/commands", {"do": do, **fields})["queued"][0]["id"]

    def command_result(self, command: int, timeout: float = 30) -> dict:
        """Waits for the page's report that it obeyed (or failed to obey) the command."""
        def finished():
            return [r for r in self.reports() if r.get("command") == command and r["event"] in ("done", "failed")]
        return wait_for(finished, timeout, f"page command {command} to be obeyed")[0]

    # ---- fetching through the proxy, as a browser would
    def fetch(self, url: str, data: bytes = None, headers: dict = None, method: str = None):
        """(status, headers, body) of one request through the proxy, trusting only the stand-in CA."""
        tls = ssl.create_default_context(cafile=self.ca)
        opener = urllib.request.build_opener(
            urllib.request.ProxyHandler({"http": self.proxy, "https": self.proxy}),
            urllib.request.HTTPSHandler(context=tls), _NoRedirect())
        request = urllib.request.Request(url, data=data, headers=headers or {}, method=method)
        try:
            with opener.open(request, timeout=30) as reply:
                return reply.status, reply.headers, reply.read()
        except urllib.error.HTTPError as error:
            return error.code, error.headers, error.read()


class _NoRedirect(urllib.request.HTTPRedirectHandler):
    def redirect_request(self, *args, **kwargs):
        return None


# The control port is on loopback: never route it through a proxy from the environment.
_direct = urllib.request.build_opener(urllib.request.ProxyHandler({}))
