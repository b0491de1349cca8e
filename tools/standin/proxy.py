"""The HTTP proxy on loopback: it terminates CONNECT tunnels for the stand-in's hosts with its own
leaf certificate and answers the requests inside them itself; plain-http absolute-URI requests
work too. Every other host is refused: there is no network behind this proxy."""

import select
import socketserver
import ssl
import sys
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qsl, urlsplit

import routes
from hosts import Hosts
from state import State

_SECRET_HEADERS = {"cookie", "authorization", "proxy-authorization"}


class ProxyServer(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, address, hosts: Hosts, state: State, tls: ssl.SSLContext):
        self.hosts, self.state, self.tls = hosts, state, tls
        super().__init__(address, ProxyHandler)


class ProxyHandler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # Long enough that an idle keep-alive connection is not torn down during an idle measurement.
    timeout = 300
    tunnel = None

    def log_message(self, format, *args):
        pass

    def do_CONNECT(self):
        host, _, port = self.path.rpartition(":")
        place = self.server.hosts.place(host) if port == "443" and not self.tunnel else None
        if place is None or self.server.state.outage(place.host) == "refuse":
            self.server.state.record({"kind": "refused", "method": "CONNECT", "host": host.lower(), "port": port})
            self._refuse()
            return
        self.send_response(200, "Connection Established")
        self.end_headers()
        try:
            secured = self.server.tls.wrap_socket(self.connection, server_side=True)
        except (ssl.SSLError, OSError):
            self.close_connection = True
            return
        self.connection = secured
        self.rfile = secured.makefile("rb", self.rbufsize)
        self.wfile = socketserver._SocketWriter(secured)
        self.tunnel = place
        self.close_connection = False

    def do_GET(self):
        self._serve()

    do_POST = do_PUT = do_PATCH = do_DELETE = do_HEAD = do_OPTIONS = do_GET

    def finish(self):
        super().finish()
        if self.tunnel:
            try:
                self.connection.close()
            except OSError:
                pass

    def _serve(self):
        if self.tunnel:
            scheme, place, target = "https", self.tunnel, self.path
            if not target.startswith("/"):
                parts = urlsplit(target)
                target = parts.path + (f"?{parts.query}" if parts.query else "")
            if self.server.state.outage(place.host):
                # A server that went away: the connection just ends.
                self.server.state.record({"kind": "refused", "method": self.command, "host": place.host,
                                          "path": target.split("?")[0]})
                self.close_connection = True
                return
        else:
            parts = urlsplit(self.path)
            place = self.server.hosts.place(parts.hostname or "") if parts.scheme == "http" else None
            if place is None or parts.port not in (None, 80) or self.server.state.outage(place.host):
                self.server.state.record({"kind": "refused", "method": self.command,
                                          "host": (parts.hostname or "").lower(), "path": parts.path})
                self._refuse()
                return
            scheme, target = "http", parts.path + (f"?{parts.query}" if parts.query else "")
        path, _, raw_query = target.partition("?")
        raw_query = raw_query.split("#")[0]
        headers = {k.lower(): v for k, v in self.headers.items()}
        request = routes.Request(self.command, scheme, place, path or "/", raw_query, headers,
                                 self._read_body(), self.server.state, self.server.hosts, asking=self._asking)
        handler = routes.find(request)
        try:
            reply = handler(request) if handler else routes.not_found()
        except Exception as error:  # a broken handler must not take the proxy down
            print(f"stand-in: {handler.__name__} failed: {error!r}", file=sys.stderr)
            reply = routes.Reply(500, b"stand-in handler failed\n", "text/plain")
        if not getattr(handler, "internal", False):
            self.server.state.record(_entry(request, reply))
        self._send(reply)

    def _asking(self) -> bool:
        """The client still waits for the answer: it sends nothing meanwhile, so anything readable on
        the connection (end of stream, a TLS close) means it has gone."""
        try:
            return not select.select([self.connection], [], [], 0)[0]
        except (OSError, ValueError):
            return False

    def _read_body(self) -> bytes:
        if self.headers.get("Transfer-Encoding", "").lower() == "chunked":
            body = bytearray()
            while True:
                size = int(self.rfile.readline().split(b";")[0].strip() or b"0", 16)
                if size == 0:
                    while self.rfile.readline().strip():
                        pass
                    return bytes(body)
                body += self.rfile.read(size)
                self.rfile.readline()
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length > 0 else b""

    def _send(self, reply: routes.Reply):
        self.send_response(reply.status)
        if reply.status != 204:
            self.send_header("Content-Type", reply.content_type)
            if reply.chunked:
                self.send_header("Transfer-Encoding", "chunked")
            else:
                self.send_header("Content-Length", str(len(reply.body) if reply.length is None else reply.length))
        self.send_header("Cache-Control", "no-store")
        for name, value in reply.headers:
            self.send_header(name, value)
        self.end_headers()
        if self.command == "HEAD" or reply.status in (204, 304):
            return
        if not (reply.pace or reply.chunked or reply.length is not None):
            self.wfile.write(reply.body)
            return
        self._send_paced(reply)

    def _send_paced(self, reply: routes.Reply, piece: int = 8192):
        try:
            for start in range(0, len(reply.body), piece):
                if start and reply.pace:
                    time.sleep(reply.pace)
                part = reply.body[start:start + piece]
                self.wfile.write(b"%x\r\n%s\r\n" % (len(part), part) if reply.chunked else part)
                self.wfile.flush()
            if reply.chunked:
                self.wfile.write(b"0\r\n\r\n")
        except OSError:
            self.close_connection = True
            return
        if reply.stall:
            # A server that stops sending but keeps the connection: silent until the client leaves.
            deadline = time.monotonic() + 600
            while self._asking() and time.monotonic() < deadline:
                time.sleep(0.2)
        if reply.length is not None and reply.length != len(reply.body):
            # A server that stops short: the connection just ends.
            self.close_connection = True

    def _refuse(self):
        body = b"The stand-in proxy does not reach this host.\n"
        self.send_response(502)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)
        self.close_connection = True


def _entry(request: routes.Request, reply: routes.Reply) -> dict:
    """The request as the log keeps it: header values of secrets and form values never kept."""
    shown = {k: ("(hidden)" if k in _SECRET_HEADERS else v) for k, v in request.headers.items()}
    entry = {"kind": "request", "method": request.method, "scheme": request.scheme,
             "host": request.place.host, "path": request.path, "rawQuery": request.raw_query,
             "query": [list(item) for item in request.query], "headers": shown,
             "cookies": sorted(request.cookies()), "status": reply.status}
    if reply.note:
        entry["note"] = reply.note
    kind = request.headers.get("content-type", "").split(";")[0].strip().lower()
    if request.body and kind == "application/json":
        entry["json"] = request.json()
    elif request.body and kind == "application/x-www-form-urlencoded":
        entry["formFields"] = [name for name, _ in parse_qsl(request.body.decode("utf-8", "replace"),
                                                              keep_blank_values=True)]
    elif request.body:
        entry["bodyLength"] = len(request.body)
    return entry
