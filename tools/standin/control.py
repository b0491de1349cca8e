"""The test control port on loopback: JSON in, JSON out. Each control is one function registered
with @control; feature modules may register their own next to their site handlers."""

import json
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qsl, urlsplit

from state import State

_controls = {}


def control(method: str, path: str):
    def register(handler):
        _controls[(method, path)] = handler
        return handler
    return register


class ControlError(Exception):
    def __init__(self, status: int, message: str):
        super().__init__(message)
        self.status = status


class ControlServer(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, address, state: State, info: dict):
        self.state, self.info = state, info
        super().__init__(address, ControlHandler)


class ControlHandler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, format, *args):
        pass

    def do_GET(self):
        self._answer()

    do_POST = do_GET

    def _answer(self):
        parts = urlsplit(self.path)
        handler = _controls.get((self.command, parts.path))
        length = int(self.headers.get("Content-Length") or 0)
        raw = self.rfile.read(length) if length > 0 else b""
        try:
            if handler is None:
                raise ControlError(404, f"no control {self.command} {parts.path}")
            try:
                body = json.loads(raw) if raw.strip() else {}
            except ValueError:
                raise ControlError(400, "the body is not JSON")
            status, value = 200, handler(self.server, body, dict(parse_qsl(parts.query)))
        except ControlError as error:
            status, value = error.status, {"error": str(error)}
        except (AttributeError, TypeError, ValueError) as error:
            status, value = 400, {"error": f"bad request: {error}"}
        data = json.dumps(value).encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)


def _host(server, body: dict) -> str:
    return str(body.get("host") or server.info["hosts"]["home"]).lower()


@control("GET", "/status")
def status(server, body, query):
    with server.state.lock:
        return {**server.info, "down": sorted(server.state.down), "commands": server.state.commands_on,
                "timing": server.state.timing_on}


@control("POST", "/reset")
def reset(server, body, query):
    server.state.reset()
    return {"ok": True}


@control("POST", "/down")
def down(server, body, query):
    """Take a host down (the home host unless named). how "refuse": new tunnels get 502 and open ones
    end; how "drop": tunnels open but every request inside is cut off unanswered, so the log still
    shows which paths were tried."""
    host, how = _host(server, body), body.get("how", "refuse")
    if how not in ("refuse", "drop"):
        raise ControlError(400, 'how is "refuse" or "drop"')
    with server.state.lock:
        server.state.down[host] = how
    return {"down": host, "how": how}


@control("POST", "/up")
def up(server, body, query):
    with server.state.lock:
        if body.get("host"):
            server.state.down.pop(_host(server, body), None)
        else:
            server.state.down.clear()
        return {"down": sorted(server.state.down)}


@control("GET", "/log")
def log(server, body, query):
    """Entries after `since`, optionally only of one kind, host or path."""
    try:
        since = int(query.get("since", "0"))
    except ValueError:
        raise ControlError(400, "since must be a number")
    entries = server.state.entries_since(since)
    for key in ("kind", "host", "path", "event"):
        if key in query:
            entries = [e for e in entries if e.get(key) == query[key]]
    with server.state.lock:
        last = server.state.log[-1]["seq"] if server.state.log else since
    return {"entries": entries, "last": max(last, since)}


@control("POST", "/commands")
def queue(server, body, query):
    """Queue one command (an object) or several (a list) for the pages to obey."""
    commands = body if isinstance(body, list) else [body]
    if not all(isinstance(c, dict) and isinstance(c.get("do"), str) for c in commands):
        raise ControlError(400, 'a command is an object with "do"')
    return {"queued": [server.state.queue_command(c) for c in commands]}


@control("POST", "/commands/enable")
def enable_commands(server, body, query):
    """Pages loaded from now on fetch commands (or, with on=false, stop doing so)."""
    with server.state.lock:
        server.state.commands_on = bool(body.get("on", True))
        server.state.changed.notify_all()
        return {"commands": server.state.commands_on}


@control("POST", "/timing")
def enable_timing(server, body, query):
    with server.state.lock:
        server.state.timing_on = bool(body.get("on", True))
        return {"timing": server.state.timing_on}


@control("POST", "/manifest")
def set_manifest(server, body, query):
    """The build the update manifest offers; null makes the manifest answer 404. {"body": TEXT}
    answers that text instead (malformed manifests), {"size": N} a JSON object of N bytes, and
    {"delay": SECONDS} holds the answer back."""
    build, text, size, delay = body.get("build"), body.get("body"), body.get("size"), body.get("delay", 0)
    if build is not None and not isinstance(build, str):
        raise ControlError(400, "build must be text or null")
    if text is not None and not isinstance(text, str):
        raise ControlError(400, "body must be text")
    if size is not None and (not isinstance(size, int) or not 0 < size <= 64 * 1024 * 1024):
        raise ControlError(400, "size must be a byte count up to 64 MiB")
    if not isinstance(delay, (int, float)) or not 0 <= delay <= 600:
        raise ControlError(400, "delay must be seconds, up to 600")
    with server.state.lock:
        server.state.manifest_build = build
        server.state.manifest_body = text
        server.state.manifest_size = size
        server.state.manifest_delay = delay
    return {"build": build}
