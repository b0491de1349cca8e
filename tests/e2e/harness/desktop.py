"""The recording desktop services (see fakes_service.py), seen from a test."""

import json
import subprocess
from pathlib import Path
from typing import Optional

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

from . import session  # noqa: E402
from .settings import PYTHON  # noqa: E402
from .wait import wait_for  # noqa: E402

SERVICE = Path(__file__).resolve().parent / "fakes_service.py"
CONTROL = ("org.brindlow.Test.Fakes", "/org/brindlow/Test/Fakes", "org.brindlow.Test.Fakes")


class Desktop:
    def __init__(self, work: Path, without: tuple = ()):
        self.work, self.without = Path(work), without
        self.process: Optional[subprocess.Popen] = None
        self.bus = None

    def start(self, timeout: float = 15) -> "Desktop":
        self.work.mkdir(parents=True, exist_ok=True)
        args = [PYTHON, str(SERVICE), "--records", str(self.work / "desktop-records.jsonl")]
        args += [a for service in self.without for a in ("--without", service)]
        with open(self.work / "desktop.out", "ab") as out:
            self.process = subprocess.Popen(args, stdout=out, stderr=subprocess.STDOUT)
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        wait_for(lambda: self.owned(CONTROL[0]) or self.process.poll() is not None, timeout,
                 "the desktop fakes to own their names")
        if self.process.poll() is not None:
            raise RuntimeError("the desktop fakes did not start: " + (self.work / "desktop.out").read_text()[-2000:])
        return self

    def stop(self, timeout: float = 10):
        session.stop(self.process, timeout)
        self.process = None

    def owned(self, name: str) -> bool:
        reply = self.bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                   "NameHasOwner", GLib.Variant("(s)", (name,)), None,
                                   Gio.DBusCallFlags.NONE, 5000, None)
        return reply.unpack()[0]

    def _call(self, method: str, signature: str = None, *args):
        value = GLib.Variant(signature, args) if signature else None
        return self.bus.call_sync(*CONTROL, method, value, None, Gio.DBusCallFlags.NONE, 10000, None)

    # ---- records
    def records(self, kind: str = None) -> list:
        every = json.loads(self._call("Records").unpack()[0])
        return [r for r in every if kind is None or r["kind"] == kind]

    def notifications(self) -> list:
        return self.records("notify")

    def badges(self) -> list:
        return self.records("badge")

    def inhibitions(self) -> list:
        return [r for r in self.records() if r["kind"] in ("inhibit", "uninhibit")]

    def shown_items(self) -> list:
        return self.records("file-manager")

    def reset(self):
        self._call("Reset")

    # ---- acting as the notification server
    def click(self, notification_id: int, action: str = "default", token: str = None):
        """The user clicked the notification (ActionInvoked, from the server's own name); with a token,
        the server sends it first in ActivationToken, as servers of protocol version 1.2 do."""
        if token is None:
            self._call("InvokeAction", "(us)", notification_id, action)
        else:
            self._call("InvokeActionWithToken", "(uss)", notification_id, action, token)

    def close(self, notification_id: int, reason: int = 2):
        self._call("CloseNotification", "(uu)", notification_id, reason)

    def set_capabilities(self, capabilities: list):
        self._call("SetCapabilities", "(as)", capabilities)

    def set_notification_server(self, how: str):
        """"silent": the server takes every call and answers none (a hung notification daemon);
        "answers": as usual again. Notify calls left unanswered are recorded with unanswered=True."""
        self._call("SetNotificationServer", "(s)", how)

    # ---- acting as the settings portal
    def set_colour_scheme(self, scheme: int):
        """The desktop's colour-scheme preference (0 none, 1 prefer dark, 2 prefer light), announced
        with SettingChanged."""
        self._call("SetColourScheme", "(u)", scheme)
