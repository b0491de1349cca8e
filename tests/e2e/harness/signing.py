"""Helpers of the sign-in scenarios: a signed-out start, the browser's part of the flow, what the
stand-in saw of the redemption, the web processes of the app, and the app after it restarted itself."""

import os
import signal
import time
from pathlib import Path
from urllib.parse import parse_qsl, urlsplit

from . import x11
from .app import descendants, started, web_processes
from .case import E2ECase
from .signin import browse, hand_to_desktop, install_app_entry
from .wait import holds_for, wait_for

REDEEM = "/door/redeem"


class SignInCase(E2ECase):
    def setUp(self):
        super().setUp()
        install_app_entry(self.settings)
        self.restarted = None

    # ---- the stand-in's sign-in controls
    def require_sign_in(self, on: bool = True):
        self.standin.control("POST", "/door/require", {"on": on})

    def redeem_at_app_domain(self, on: bool = True):
        self.standin.control("POST", "/door/at", {"on": on})

    def sign_in_addresses(self) -> list:
        return [a for a in self.browser.addresses() if urlsplit(a).path == "/door/login"]

    def wait_sign_in_address(self, count: int = 1, timeout: float = 60) -> str:
        """The count-th sign-in address the app opened in the browser."""
        return wait_for(lambda: len(self.sign_in_addresses()) >= count and self.sign_in_addresses()[count - 1],
                        timeout, f"sign-in address {count} in the browser")

    def start_signed_out(self) -> int:
        """Starts the app while the web app asks for a sign-in; returns the window once it waits."""
        self.require_sign_in()
        self.app.start()
        window = self.app.window()
        self.wait_sign_in_address()
        self.app.wait_title("Sign in · Brindlow")
        return window

    def callback_for(self, address: str) -> str:
        """The browser's part: signs in on the page the app opened; the brindlow: address it ends with."""
        callback = browse(self.settings, address)
        self.assertTrue(callback.startswith("brindlow://signed-in?"), "the sign-in did not end in a callback")
        return callback

    def hand_over(self, address: str):
        hand_to_desktop(address)

    # ---- what the stand-in saw
    def redeems(self, since: int = 0) -> list:
        return [e for e in self.standin.requests(since) if e["path"] == REDEEM]

    def wait_redeem(self, since: int = 0, timeout: float = 60) -> dict:
        return wait_for(lambda: self.redeems(since) and self.redeems(since)[0], timeout, "the redeem request")

    def no_redeem_for(self, seconds: float, since: int):
        self.assertTrue(holds_for(lambda: not self.redeems(since), seconds), "a ticket was redeemed")

    # ---- the app's processes
    @staticmethod
    def web_processes(pid: int) -> list:
        return web_processes(pid)

    def stop_web_processes(self, pid: int) -> list:
        stopped = self.web_processes(pid)
        self.assertTrue(stopped, "no web process to stop")
        for child in stopped:
            os.kill(child, signal.SIGSTOP)
        self.addCleanup(self.continue_processes, stopped)
        return stopped

    @staticmethod
    def continue_processes(pids: list):
        for child in pids:
            try:
                os.kill(child, signal.SIGCONT)
            except ProcessLookupError:
                pass

    @staticmethod
    def wait_ended(pid: int, timeout: float = 60):
        """Waits for a restarted app to end, and reaps it: the test is its session's subreaper, and the
        relaunch script, which waits for the pid to be gone, would otherwise wait on a zombie forever."""
        def reaped() -> bool:
            try:
                return os.waitpid(pid, os.WNOHANG)[0] == pid
            except ChildProcessError:
                return True  # not the test's to reap: someone else did
        wait_for(reaped, timeout, f"process {pid} to end")

    def wait_restarted(self, old: int, timeout: float = 90) -> int:
        """The app's new process after it restarted itself: the binary running again under a new pid."""
        binary = os.path.realpath(self.settings.app)

        def newcomer():
            for entry in Path("/proc").iterdir():
                if not entry.name.isdigit() or int(entry.name) == old:
                    continue
                try:
                    if os.readlink(entry / "exe") == binary and x11.windows(int(entry.name)):
                        return int(entry.name)
                except OSError:
                    continue
            return None
        pid = wait_for(newcomer, timeout, "the app to start again")
        self.restarted = pid
        self.addCleanup(self.end_restarted, pid, started(pid))
        return pid

    @staticmethod
    def end_restarted(pid: int, start):
        """Ends a restarted app (not a child of the test) and its helpers, by PID."""
        helpers = {p: started(p) for p in descendants(pid)}
        if started(pid) == start:
            os.kill(pid, signal.SIGTERM)
            deadline = time.monotonic() + 10
            while started(pid) == start and time.monotonic() < deadline:
                time.sleep(0.1)
            if started(pid) == start:
                os.kill(pid, signal.SIGKILL)
        for helper, when in helpers.items():
            if when is not None and started(helper) == when:
                try:
                    os.kill(helper, signal.SIGKILL)
                except ProcessLookupError:
                    pass


def form_of(entry: dict) -> list:
    return entry.get("formFields", [])


def query_of(address: str) -> dict:
    return dict(parse_qsl(urlsplit(address).query, keep_blank_values=True))
