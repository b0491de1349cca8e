"""Requests, replies and the table of handlers.

A handler is one function registered with @route for the places (host kinds) and the path pattern
it answers; the first matching entry wins, so more specific routes are registered first.
"""

import json
import re
from dataclasses import dataclass, field
from typing import Callable, Optional
from urllib.parse import parse_qsl

from hosts import Hosts, Place
from state import State

LOCAL = ("home", "company", "bare")


@dataclass
class Request:
    method: str
    scheme: str
    place: Place
    path: str
    raw_query: str
    headers: dict
    body: bytes
    state: State
    hosts: Hosts
    match: Optional[re.Match] = None
    # False once the client has gone away (for handlers that hold a request open).
    asking: Callable[[], bool] = lambda: True

    @property
    def query(self) -> list:
        return parse_qsl(self.raw_query, keep_blank_values=True)

    def arg(self, name: str, default: str = None) -> Optional[str]:
        return next((v for k, v in self.query if k == name), default)

    def form(self) -> dict:
        return dict(parse_qsl(self.body.decode("utf-8", "replace"), keep_blank_values=True))

    def json(self):
        try:
            return json.loads(self.body or b"null")
        except ValueError:
            return None

    def cookies(self) -> dict:
        jar = {}
        for part in self.headers.get("cookie", "").split(";"):
            name, sep, value = part.strip().partition("=")
            if sep:
                jar[name] = value
        return jar

    def page_scripts(self) -> dict:
        """Which optional scripts a page gets: command polling, load timing and the page's own mail
        sound, each only on request."""
        with self.state.lock:
            return {"commands": self.state.commands_on, "timing": self.state.timing_on,
                    "sounder": self.state.sounder_on}

    @property
    def origin(self) -> str:
        return f"{self.scheme}://{self.place.host}"


@dataclass
class Reply:
    status: int = 200
    body: bytes = b""
    content_type: str = "text/html; charset=utf-8"
    headers: list = field(default_factory=list)
    # How the body goes out (files): in pieces `pace` seconds apart; chunked, without a length; or
    # claiming `length` bytes when that differs from the body, after which the connection is cut, or
    # with `stall`, stays open and silent until the client goes away (at most ten minutes).
    pace: float = 0.0
    chunked: bool = False
    length: Optional[int] = None
    stall: bool = False
    # Why a request was refused, for the request log (never a secret).
    note: str = ""


def html(text: str, status: int = 200, headers: list = None) -> Reply:
    return Reply(status, text.encode(), "text/html; charset=utf-8", headers or [])


def json_reply(value, status: int = 200) -> Reply:
    return Reply(status, json.dumps(value).encode(), "application/json")


def redirect(location: str, status: int = 303, headers: list = None) -> Reply:
    return Reply(status, b"", "text/plain", [("Location", location), *(headers or [])])


def not_found() -> Reply:
    return Reply(404, b"Not found\n", "text/plain; charset=utf-8")


@dataclass(frozen=True)
class _Route:
    methods: tuple
    kinds: tuple
    pattern: re.Pattern
    handler: Callable


_table = []


def route(methods, pattern: str, kinds=LOCAL, internal: bool = False):
    """Registers a handler; `internal` marks stand-in plumbing that stays out of the request log."""
    methods = (methods,) if isinstance(methods, str) else tuple(methods)

    def register(handler):
        handler.internal = internal
        _table.append(_Route(methods, tuple(kinds), re.compile(pattern), handler))
        return handler
    return register


def find(request: Request) -> Optional[Callable]:
    for entry in _table:
        if request.place.kind not in entry.kinds:
            continue
        match = entry.pattern.fullmatch(request.path)
        if match and (request.method in entry.methods or
                      (request.method == "HEAD" and "GET" in entry.methods)):
            request.match = match
            return entry.handler
    return None
