"""Hostile answers of the polling endpoints, switched on the control port (/hostile/poll):

- "wait": the mail reply hands back a wait list of `count` mail ids (100 000 by default, about
  600 KB of JSON), which a shell that sent them all back would put in every later mail request's
  address;
- "bomb": a small gzip-encoded body that swells to `size` bytes of blanks (256 MiB by default);
- "notice-flood": every mail reply lists `count` new scheduled-email notice keys (35 000 by default,
  just under 1 MiB of JSON) and never moves the mail cursor, so nothing is ever announced while the
  keys keep coming.

While no mode is on for an endpoint, site_polling answers as usual. The routes here are registered
ahead of it, so it is imported only when a request comes."""

import itertools
import json
import threading
import zlib

from control import ControlError, control
from routes import Reply, Request, route

_SITES = ("home", "company")
# Each endpoint's method, path, places and the name of its usual handler in site_polling.
ENDPOINTS = {
    "mail": ("GET", r"/api/new-mail", _SITES, "new_mail"),
    "chat": ("GET", r"/a/chat/api/news", _SITES, "chat_news"),
    "website": ("GET", r"/a/customers/api/news", _SITES, "website_news"),
    "summary": ("GET", r"/a/customers/api/summary", _SITES, "website_summary"),
    "notices": ("POST", r"/api/notices", ("bare",), "notices"),
}
MODES = {"wait": ("mail",), "bomb": tuple(ENDPOINTS), "notice-flood": ("mail",)}

# How many mail ids the "wait" mode lists unless told: the ids are 1 to this.
WAIT_IDS = 100_000

_bombs = {}
_bombs_lock = threading.Lock()
_keys = itertools.count(1)


def _usual(request: Request, endpoint: str) -> Reply:
    import site_polling
    return getattr(site_polling, ENDPOINTS[endpoint][3])(request)


def _mode(request: Request, endpoint: str):
    """The hostile mode switched on for this endpoint (and host), counting down its times; else None."""
    with request.state.lock:
        switched = request.state.hostile.get(endpoint)
        if not switched or switched.get("host") not in (None, request.place.host):
            return None
        if switched.get("times") is not None:
            switched["times"] -= 1
            if switched["times"] <= 0:
                del request.state.hostile[endpoint]
        return dict(switched)


def bomb(size: int) -> bytes:
    """`size` blanks, gzip-encoded in one pass of 1 MiB pieces; made once per size."""
    with _bombs_lock:
        if size not in _bombs:
            packer = zlib.compressobj(9, zlib.DEFLATED, 16 + zlib.MAX_WBITS)
            piece, left, parts = b" " * (1 << 20), size, []
            while left > 0:
                parts.append(packer.compress(piece[:min(left, len(piece))]))
                left -= len(piece)
            parts.append(packer.flush())
            _bombs[size] = b"".join(parts)
        return _bombs[size]


def _compact(value) -> Reply:
    return Reply(200, json.dumps(value, separators=(",", ":")).encode(), "application/json")


def _answer(request: Request, endpoint: str) -> Reply:
    switched = _mode(request, endpoint)
    if switched is None:
        return _usual(request, endpoint)
    mode = switched["mode"]
    if mode == "bomb":
        return Reply(200, bomb(switched["size"]), "application/json", [("Content-Encoding", "gzip")])
    if mode == "notice-flood":
        keys = [{"key": f"flood-{next(_keys):010d}"} for _ in range(switched["count"])]
        return _compact({"count": 0, "notices": keys})
    usual = _usual(request, endpoint)  # "wait": the usual reply with the long list
    if usual.status != 200:
        return usual
    return _compact({**json.loads(usual.body), "wait": list(range(1, switched["count"] + 1))})


def _register(endpoint: str):
    method, pattern, kinds, usual = ENDPOINTS[endpoint]

    def answer(request: Request) -> Reply:
        return _answer(request, endpoint)
    answer.__name__ = f"hostile_{usual}"
    route(method, pattern, kinds=kinds)(answer)


for _endpoint in ENDPOINTS:
    _register(_endpoint)


@control("POST", "/hostile/poll")
def hostile_poll(server, body, query):
    """Switch an endpoint (mail, chat, website, summary or notices) to a hostile "mode": "wait" with
    "count" ids, "bomb" of "size" bytes, "notice-flood" of "count" keys a reply; only for "host",
    only "times" times. {"endpoint": E} alone puts E back to normal."""
    endpoint = body.get("endpoint")
    if endpoint not in ENDPOINTS:
        raise ControlError(400, f"endpoint is one of {', '.join(ENDPOINTS)}")
    mode = body.get("mode")
    if mode is not None and endpoint not in MODES.get(mode, ()):
        raise ControlError(400, f"{endpoint} has the modes {', '.join(m for m, e in MODES.items() if endpoint in e)}")
    defaults = {"wait": WAIT_IDS, "notice-flood": 35_000}
    switched = {"mode": mode, "count": body.get("count", defaults.get(mode)), "size": body.get("size", 256 << 20),
                "host": body.get("host"), "times": body.get("times")}
    for name in ("count", "size", "times"):
        if switched[name] is not None and (not isinstance(switched[name], int) or switched[name] < 1):
            raise ControlError(400, f"{name} is a number above 0")
    if mode == "bomb":
        bomb(switched["size"])  # made now, so the first request is answered at once
    with server.state.lock:
        if mode is None:
            server.state.hostile.pop(endpoint, None)
        else:
            server.state.hostile[endpoint] = switched
        return {"hostile": server.state.hostile}
