"""Everything the stand-in remembers between requests; shared by the proxy and the control port."""

import itertools
import threading
import time


class State:
    def __init__(self) -> None:
        self.lock = threading.Lock()
        self.changed = threading.Condition(self.lock)
        self._seq = itertools.count(1)
        self.reset_locked()

    def reset(self) -> None:
        with self.lock:
            self.reset_locked()
            self.changed.notify_all()

    def reset_locked(self) -> None:
        self.log = []
        self.down = {}
        self.commands = []
        self.commands_on = False
        self.timing_on = False
        self.tickets = {}
        self.sessions = set()
        # Sign-in: the challenges the sign-in page was opened with, whether the home site and the
        # company sites send a visitor without a session to the sign-in page, and whether the
        # callback asks for the ticket to be redeemed on the company-site domain.
        self.challenges = []
        self.sign_in_required = False
        self.redeem_at_app_domain = False
        self.manifest_build = None
        self.manifest_body = None
        self.manifest_size = None
        self.manifest_delay = 0
        self.sounder_on = False
        # How call pages join their call: on a click of "Join call", or at once ("auto").
        self.calls_join = "click"
        # Whether the home site's / serves the heavy inbox, and how often that page polled its badge.
        self.heavy_home = False
        self.heavy_polls = 0
        # The polling endpoints' mail, chats and switches (site_polling); made on first use.
        self.polling = None
        # Hostile answers of the polling endpoints, by endpoint (site_hostile_servers).
        self.hostile = {}

    def record(self, entry: dict) -> dict:
        with self.lock:
            entry = {**entry, "seq": next(self._seq), "time": time.time()}
            self.log.append(entry)
            self.changed.notify_all()
            return entry

    def entries_since(self, seq: int) -> list:
        with self.lock:
            return [e for e in self.log if e["seq"] > seq]

    def outage(self, host: str):
        """How the host is down: None (it is up), "refuse" (no connection) or "drop" (each request cut)."""
        with self.lock:
            return self.down.get(host)

    def queue_command(self, command: dict) -> dict:
        with self.lock:
            command = {"id": next(self._seq), **command}
            self.commands.append(command)
            self.changed.notify_all()
            return command

    def take_commands(self, role: str, host: str, wait: float, asking=lambda: True) -> list:
        """Commands for a page of this role on this host; waits up to `wait` seconds for one. A page
        that went away meanwhile (asking() false: it reloaded or navigated) takes nothing, so no
        command is lost on a dead connection."""
        deadline = time.monotonic() + wait
        with self.lock:
            while asking():
                mine = [c for c in self.commands
                        if c.get("where", "page") == role and c.get("host", host) == host]
                if mine:
                    self.commands = [c for c in self.commands if c not in mine]
                    return mine
                left = deadline - time.monotonic()
                if left <= 0 or not self.commands_on:
                    return []
                self.changed.wait(min(left, 1.0))
            return []
