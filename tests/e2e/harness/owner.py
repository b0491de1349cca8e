"""The session owner's secrets for a test run: a real keyring daemon (the Secret Service) on the
run's private bus, and PAM through pam_wrapper, so the app's password check runs against a test
password and never against the machine's own accounts."""

import os
import pwd
import shutil
import subprocess
from pathlib import Path
from typing import Optional

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

from . import session  # noqa: E402
from .libraries import multiarch_library  # noqa: E402
from .wait import wait_for  # noqa: E402

SECRETS = "org.freedesktop.secrets"
KEYRING_PASSWORD = "keyring-test-password"
PAM_WRAPPER = "libpam_wrapper.so"
PAM_MATRIX = multiarch_library("pam_wrapper/pam_matrix.so")


def user() -> str:
    return pwd.getpwuid(os.getuid()).pw_name


def missing_tools() -> list:
    """What a run of these needs and this machine lacks (scripts/install-deps.sh --tests installs it)."""
    missing = [tool for tool in ("gnome-keyring-daemon",) if not shutil.which(tool)]
    if not PAM_MATRIX.exists():
        missing.append(str(PAM_MATRIX))
    return missing


class Keyring:
    """gnome-keyring-daemon with only its secrets component, its login keyring made and unlocked with
    KEYRING_PASSWORD under the run's HOME; the default collection is that login keyring."""

    def __init__(self, work: Path):
        self.work = Path(work)
        self.process: Optional[subprocess.Popen] = None

    def start(self, timeout: float = 20) -> "Keyring":
        self.work.mkdir(parents=True, exist_ok=True)
        with open(self.work / "keyring.out", "ab") as out:
            self.process = subprocess.Popen(["gnome-keyring-daemon", "--unlock", "--components=secrets", "--foreground"],
                                            stdin=subprocess.PIPE, stdout=out, stderr=subprocess.STDOUT)
        self.process.stdin.write(KEYRING_PASSWORD.encode())
        self.process.stdin.close()
        bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        wait_for(lambda: _owned(bus, SECRETS) or self.process.poll() is not None, timeout, "the keyring to own its name")
        if self.process.poll() is not None:
            raise RuntimeError("the keyring did not start: " + (self.work / "keyring.out").read_text()[-2000:])
        return self

    def lock(self):
        """Locks the login keyring, as the desktop does on a locked screen; unlocking it again asks
        for its password in a prompt, which this session has none to show."""
        bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        bus.call_sync(SECRETS, "/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "Lock",
                      GLib.Variant("(ao)", (["/org/freedesktop/secrets/collection/login"],)),
                      GLib.VariantType("(aoo)"), Gio.DBusCallFlags.NONE, 10000, None)

    def unlock(self):
        """Unlocks the login keyring with its password, without a prompt: gnome-keyring's own call for
        that, the password sent in a plain session (a private bus of the test's own)."""
        bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        session = bus.call_sync(SECRETS, "/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "OpenSession",
                                GLib.Variant("(sv)", ("plain", GLib.Variant("s", ""))), GLib.VariantType("(vo)"),
                                Gio.DBusCallFlags.NONE, 10000, None).unpack()[1]
        secret = (session, b"", KEYRING_PASSWORD.encode(), "text/plain")
        bus.call_sync(SECRETS, "/org/freedesktop/secrets",
                      "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface", "UnlockWithMasterPassword",
                      GLib.Variant("(o(oayays))", ("/org/freedesktop/secrets/collection/login", secret)), None,
                      Gio.DBusCallFlags.NONE, 10000, None)

    def stop(self, timeout: float = 10):
        session.stop(self.process, timeout)
        self.process = None


def pam_environment(work: Path, password: str) -> dict:
    """Environment that makes a process's PAM calls go to pam_matrix: the service "brindlow" (and the
    fallback "other") accept `password` for this user, nothing else."""
    services = Path(work) / "pam.d"
    services.mkdir(parents=True, exist_ok=True)
    passdb = Path(work) / "passdb"
    passdb.write_text(f"{user()}:{password}:brindlow\n")
    rules = f"auth required {PAM_MATRIX} passdb={passdb}\naccount required {PAM_MATRIX} passdb={passdb}\n"
    (services / "brindlow").write_text(rules)
    (services / "other").write_text(f"auth required {PAM_MATRIX} passdb={passdb}\n"
                                    f"account required {PAM_MATRIX} passdb={passdb}\n")
    return {"LD_PRELOAD": PAM_WRAPPER, "PAM_WRAPPER": "1", "PAM_WRAPPER_SERVICE_DIR": str(services)}


def _owned(bus, name: str) -> bool:
    reply = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                          GLib.Variant("(s)", (name,)), None, Gio.DBusCallFlags.NONE, 5000, None)
    return reply.unpack()[0]
