"""Files: mail attachment parts, plain downloads, and the maker's installer and update manifest.

Attachment parts and plain downloads take "mode": "slow" sends the file in pieces over a few
seconds, "unsized" sends it in pieces without a length, "short" claims twice its length and stops
half-way; the hostile ones: "stall" sends its headers and a first piece and then nothing, keeping
the connection open, "silent" never answers at all, "gzip" sends an incompressible file gzip-encoded
and "gzip-cut" stops half-way through that. Plain downloads take "status" (an error answered with
the same Content-Disposition, as a server's error page may be). Plain downloads under /files/odd/
carry names that try to leave the folder, hide, or pass for something else."""

import gzip
import json
import random
import re
import time

from routes import Reply, Request, json_reply, not_found, route

_SAFE_NAME = re.compile(r"[A-Za-z0-9._-]{1,80}")
_MAX_SIZE = 64 * 1024 * 1024
_TYPES = {"pdf": "application/pdf", "zip": "application/zip", "txt": "text/plain; charset=utf-8",
          "png": "image/png"}
_PACED_SIZE = 96 * 1024

# Suggested names that must still land as one plain file in the folder (Content-Disposition).
ODD_NAMES = {
    "climb": 'filename="../../climbed.txt"',
    "absolute": 'filename="/tmp/absolute.txt"',
    "backslash": 'filename="..\\..\\back.txt"',
    "hidden": 'filename=".hidden.txt"',
    "dots": 'filename=".."',
    "control": "filename*=UTF-8''bell%07tab%09line%0Aend.txt",
    "long": 'filename="' + "long-" * 60 + '.txt"',
    "reversed": "filename*=UTF-8''invoice%E2%80%AEfdp.exe",
    "invisible": "filename*=UTF-8''in%E2%80%8Bvoice%EF%BB%BF.pdf",
    "sidefile": 'filename="offer.pdf.wkdownload"',
}
# The incompressible file the "gzip" modes send, the same every time.
NOISE = random.Random(20240102).randbytes(64 * 1024)


def tiny_pdf(text: str) -> bytes:
    """A valid one-page PDF showing one line of text."""
    stream = f"BT /F1 18 Tf 72 720 Td ({text}) Tj ET".encode()
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>",
               b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
               b"/Resources << /Font << /F1 5 0 R >> >> >>",
               b"<< /Length %d >>\nstream\n%s\nendstream" % (len(stream), stream),
               b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]
    out, offsets = bytearray(b"%PDF-1.4\n"), []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n%s\nendobj\n" % (number, body)
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += b"".join(b"%010d 00000 n \n" % o for o in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return bytes(out)


def _filler(size: int) -> bytes:
    return (b"Brindlow stand-in file. " * (size // 24 + 1))[:size]


def _file(name: str, body: bytes, content_type: str, attachment: bool) -> Reply:
    disposition = "attachment" if attachment else "inline"
    return Reply(200, body, content_type, [("Content-Disposition", f'{disposition}; filename="{name}"')])


def _content_type(name: str) -> str:
    return _TYPES.get(name.rsplit(".", 1)[-1].lower(), "application/octet-stream")


def _paced(reply: Reply, mode: str, request: Request) -> Reply:
    """The reply sent as the mode asks (see the module's note)."""
    if mode == "silent":
        deadline = time.monotonic() + 600
        while request.asking() and time.monotonic() < deadline:
            time.sleep(0.2)
        return reply
    if mode == "stall":
        reply.length = max(len(reply.body), _PACED_SIZE)
        reply.body = reply.body[:4096]
        reply.stall = True
        return reply
    if mode in ("gzip", "gzip-cut"):
        encoded = gzip.compress(NOISE, 9)
        reply.headers.append(("Content-Encoding", "gzip"))
        reply.length = len(encoded)
        reply.body = encoded if mode == "gzip" else encoded[:len(encoded) // 2]
        return reply
    if mode in ("slow", "unsized", "short"):
        if len(reply.body) < _PACED_SIZE:
            reply.body += _filler(_PACED_SIZE - len(reply.body))
        reply.pace = 0.4
    if mode == "unsized":
        reply.chunked = True
    elif mode == "short":
        reply.length = len(reply.body)
        reply.body = reply.body[:len(reply.body) // 2]
    return reply


@route("GET", r".*/part/.*", kinds=("home", "company", "bare"))
def attachment_part(request: Request):
    """An email's attachment part: shown inline, or as a download when asked with download=1."""
    name = request.path.rsplit("/", 1)[-1]
    if not _SAFE_NAME.fullmatch(name):
        return not_found()
    attachment = request.arg("download") == "1"
    if name.lower().endswith(".pdf"):
        body = tiny_pdf(f"Attachment {name}")
    else:
        body = _filler(4096)
    return _paced(_file(name, body, _content_type(name), attachment), request.arg("mode", ""), request)


@route("GET", r"/files/odd/(?P<case>[a-z]+)", kinds=("home", "company", "bare"))
def odd_download(request: Request):
    """A plain download whose suggested name tries to leave the folder, hide or overflow."""
    disposition = ODD_NAMES.get(request.match["case"])
    if disposition is None:
        return not_found()
    return Reply(200, _filler(1000), "application/octet-stream", [("Content-Disposition", f"attachment; {disposition}")])


@route("GET", r"/files/(?P<name>[^/]+)", kinds=("home", "company", "bare"))
def download(request: Request):
    """A plain download; size=N makes it N bytes (default 64 KiB). Sent as an attachment, or with
    bare=1 with no Content-Disposition at all (a type the engine cannot show still downloads)."""
    name = request.match["name"]
    if not _SAFE_NAME.fullmatch(name):
        return not_found()
    try:
        size = min(max(int(request.arg("size", "65536")), 0), _MAX_SIZE)
    except ValueError:
        size = 65536
    body = tiny_pdf(f"Download {name}") if name.lower().endswith(".pdf") else _filler(size)
    if request.arg("bare") == "1":
        return _paced(Reply(200, body, _content_type(name)), request.arg("mode", ""), request)
    reply = _paced(_file(name, body, _content_type(name), True), request.arg("mode", ""), request)
    status = request.arg("status", "200")
    if status.isdigit() and 400 <= int(status) < 600:
        reply.status, reply.body = int(status), b"The file is not here.\n"
    return reply


@route("GET", r"/download/brindlow_amd64\.deb", kinds=("maker",))
def installer(request: Request):
    return _file("brindlow_amd64.deb", _filler(256 * 1024), "application/vnd.debian.binary-package", True)


@route("GET", r"/download/linux\.json", kinds=("maker",))
def manifest(request: Request):
    with request.state.lock:
        build, text = request.state.manifest_build, request.state.manifest_body
        size, delay = request.state.manifest_size, request.state.manifest_delay
    deadline = time.monotonic() + delay
    while time.monotonic() < deadline and request.asking():
        time.sleep(0.1)
    if text is not None:
        return Reply(200, text.encode(), "application/json")
    if size is not None:
        head = json.dumps({"build": build, "pad": ""}).encode()[:-2]
        return Reply(200, head + b"x" * max(size - len(head) - 2, 0) + b'"}', "application/json")
    return json_reply({"build": build}) if build is not None else not_found()

