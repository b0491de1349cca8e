#!/usr/bin/python3
"""Runs the owner-secrets adapter tests (keyring, PAM and its dialog, TPM) in a sealed session: a
temp HOME, an own Xvfb, a private session bus with a real keyring daemon on it, and PAM through
pam_wrapper, which accepts one test password for this user and never asks the machine's accounts.
Besides the service "brindlow", two services whose modules wait as a fingerprint reader or a
network server may: "brindlow-hangs" says "Place your finger on the reader" and then never returns,
"brindlow-slow" takes a second before it checks the password. The software TPMs are started by the
tests themselves.

Exit status: the test binary's, or 77 (ctest "skipped") when a tool is missing; under CI a missing
tool is a failure (1)."""

import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "e2e"))

from harness import owner, sanitizers, session  # noqa: E402
from harness.libraries import multiarch_library  # noqa: E402
from harness.settings import under_ci  # noqa: E402

SKIPPED = 77
PASSWORD = "owner-adapter-test-password"
PAM_ECHO = multiarch_library("security/pam_echo.so")
PAM_EXEC = multiarch_library("security/pam_exec.so")


def missing() -> list:
    tools = [t for t in ("Xvfb", "dbus-run-session", "swtpm") if not shutil.which(t)]
    modules = [str(m) for m in (PAM_ECHO, PAM_EXEC) if not m.exists()]
    return tools + owner.missing_tools() + modules


def add_waiting_services(work: Path, password: str):
    """The services "brindlow-hangs" and "brindlow-slow" beside those owner.pam_environment made;
    each accepts `password` for this user once its waiting module is through. The hung module's
    sleep is ended with the session's other leftovers."""
    passdb = work / "passdb"
    matrix = f"{owner.PAM_MATRIX} passdb={passdb}"
    waits = {"brindlow-hangs": f"auth optional {PAM_ECHO} Place your finger on the reader\n"
                               f"auth required {PAM_EXEC} /bin/sleep 3600\n",
             "brindlow-slow": f"auth required {PAM_EXEC} /bin/sleep 1\n"}
    with open(passdb, "a") as lines:
        for service in waits:
            lines.write(f"{owner.user()}:{password}:{service}\n")
    for service, wait in waits.items():
        (work / "pam.d" / service).write_text(wait + f"auth required {matrix}\naccount required {matrix}\n")


def outer(binary: str) -> int:
    lacking = missing()
    if lacking:
        print("owner tests: missing " + ", ".join(lacking) + " (scripts/install-deps.sh --tests)", file=sys.stderr)
        return 1 if under_ci() else SKIPPED
    temp = Path(tempfile.mkdtemp(prefix="brindlow-owner-"))
    env = session.sealed_env(temp)
    xvfb, env["DISPLAY"] = session.start_xvfb()
    try:
        if xvfb is None:
            print("owner tests: Xvfb did not start", file=sys.stderr)
            return 1
        inner = ["/usr/bin/python3", str(Path(__file__).resolve()), "--inner", binary, str(temp)]
        return subprocess.call(session.on_private_bus(inner), env=env, cwd=str(temp))
    finally:
        session.stop(xvfb)
        shutil.rmtree(temp, ignore_errors=True)


def inner(binary: str, temp: Path) -> int:
    session.become_subreaper()
    keyring = owner.Keyring(temp / "keyring").start()
    try:
        env = {**os.environ, **owner.pam_environment(temp / "pam", PASSWORD), "BRINDLOW_TEST_OWNER_PASSWORD": PASSWORD,
               "BRINDLOW_TEST_KEYRING_PASSWORD": owner.KEYRING_PASSWORD}
        add_waiting_services(temp / "pam", PASSWORD)
        # A sanitized build's runtime must come before pam_wrapper among the preloads.
        env = sanitizers.preloaded(env, sanitizers.runtimes(binary))
        return subprocess.call([binary], env=env)
    finally:
        keyring.stop()
        session.end_leftovers()


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "--inner":
        sys.exit(inner(sys.argv[2], Path(sys.argv[3])))
    sys.exit(outer(sys.argv[1]))
