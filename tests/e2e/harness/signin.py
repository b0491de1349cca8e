"""Signing in as a browser would: the app's desktop entry as the handler of "brindlow:" addresses in
the test's own XDG folders, the browser's part of a sign-in or connect flow through the stand-in, and
the hand-back of the "brindlow:" address through the desktop."""

import html.parser
import os
import ssl
import subprocess
import urllib.error
import urllib.parse
import urllib.request
from pathlib import Path

from . import sanitizers
from .settings import REPO, Settings

SCHEME = "x-scheme-handler/brindlow"


def install_app_entry(settings: Settings) -> Path:
    """The app's desktop entry as the install rules write it, for the binary under test: the default
    for brindlow: addresses. It is D-Bus activatable, so a launcher that speaks D-Bus (GIO does)
    hands an address to the running app over org.freedesktop.Application.Open."""
    applications = Path(os.environ["XDG_DATA_HOME"]) / "applications"
    applications.mkdir(parents=True, exist_ok=True)
    entry = applications / f"{settings.app_id}.desktop"
    command = f'"{settings.app}"'
    if settings.sanitized:
        # A start through the desktop needs what the harness gives the sanitized app it starts itself.
        engine = sanitizers.app_environment({}, settings.sanitizer_runtimes.split(":"))
        command = "env " + " ".join(f"{name}={value}" for name, value in engine.items()) + " " + command
    template = (REPO / "data" / "brindlow.desktop.in").read_text()
    entry.write_text(template.replace("@APP_ID@", settings.app_id).replace("@EXEC@", command))
    subprocess.run(["xdg-mime", "default", entry.name, SCHEME], check=True)
    return entry


def hand_to_desktop(address: str):
    """Opens a brindlow: address through the desktop, as a browser does with an address it cannot show."""
    subprocess.run(["gio", "open", address], check=True, timeout=30)


def open_over_dbus(app_id: str, address: str):
    """What a launcher that activates over D-Bus sends the running app for an address."""
    path = "/" + app_id.replace(".", "/").replace("-", "_")
    subprocess.run(["gdbus", "call", "--session", "--dest", app_id, "--object-path", path, "--method",
                    "org.freedesktop.Application.Open", f"['{address}']", "{}"],
                   check=True, timeout=30, stdout=subprocess.DEVNULL)


class _Form(html.parser.HTMLParser):
    """The first form of a page: its action and its inputs, in order."""

    def __init__(self):
        super().__init__()
        self.action, self.fields, self._in_form, self._done = None, [], False, False

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "form" and not self._done:
            self.action, self._in_form = attrs.get("action", ""), True
        elif tag == "input" and self._in_form and attrs.get("name"):
            self.fields.append((attrs["name"], attrs.get("value") or ""))

    def handle_endtag(self, tag):
        if tag == "form" and self._in_form:
            self._in_form, self._done = False, True


class _Keep(urllib.request.HTTPRedirectHandler):
    def redirect_request(self, *args, **kwargs):
        return None


def _opener(settings: Settings):
    tls = ssl.create_default_context(cafile=settings.ca)
    return urllib.request.build_opener(urllib.request.ProxyHandler({"http": settings.proxy, "https": settings.proxy}),
                                       urllib.request.HTTPSHandler(context=tls), _Keep())


def _fetch(settings: Settings, url: str, data: bytes = None):
    request = urllib.request.Request(url, data=data)
    try:
        with _opener(settings).open(request, timeout=30) as reply:
            return reply.status, reply.headers, reply.read()
    except urllib.error.HTTPError as error:
        return error.code, error.headers, error.read()


def browse(settings: Settings, address: str) -> str:
    """What a browser does with an address the app opened: on the sign-in page it signs in (the form as
    the page gives it), on a connect page it follows the flow; either ends in a redirect to a
    brindlow: address, which is returned ("" when the flow does not end there)."""
    status, headers, body = _fetch(settings, address)
    if status == 200 and urllib.parse.urlsplit(address).path.rstrip("/") == "/door/login":
        form = _Form()
        form.feed(body.decode("utf-8", "replace"))
        target = urllib.parse.urljoin(address, form.action or "")
        status, headers, _ = _fetch(settings, target, urllib.parse.urlencode(form.fields).encode())
    location = headers.get("Location", "") if status in (301, 302, 303, 307, 308) else ""
    return location if location.startswith("brindlow:") else ""
