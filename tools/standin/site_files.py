"""Files: mail attachment parts, plain downloads, and the maker's installer and update manifest."""

import re

from routes import Reply, Request, json_reply, not_found, route

_SAFE_NAME = re.compile(r"[A-Za-z0-9._-]{1,80}")
_MAX_SIZE = 64 * 1024 * 1024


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


@route("GET", r".*/part/.*", kinds=("home", "company", "bare"))
def attachment_part(request: Request):
    """An email's attachment part: shown inline, or as a download when asked with download=1."""
    name = request.path.rsplit("/", 1)[-1]
    if not _SAFE_NAME.fullmatch(name):
        return not_found()
    attachment = request.arg("download") == "1"
    if name.lower().endswith(".pdf"):
        return _file(name, tiny_pdf(f"Attachment {name}"), "application/pdf", attachment)
    return _file(name, _filler(4096), "application/octet-stream", attachment)


@route("GET", r"/files/(?P<name>[^/]+)", kinds=("home", "company", "bare"))
def download(request: Request):
    """A plain download; size=N makes it N bytes (default 64 KiB)."""
    name = request.match["name"]
    if not _SAFE_NAME.fullmatch(name):
        return not_found()
    try:
        size = min(max(int(request.arg("size", "65536")), 0), _MAX_SIZE)
    except ValueError:
        size = 65536
    return _file(name, _filler(size), "application/octet-stream", True)


@route("GET", r"/download/Brindlow\.dmg", kinds=("maker",))
def installer(request: Request):
    return _file("Brindlow.dmg", _filler(256 * 1024), "application/x-apple-diskimage", True)


@route("GET", r"/download/mac\.json", kinds=("maker",))
def manifest(request: Request):
    with request.state.lock:
        build = request.state.manifest_build
    return json_reply({"build": build}) if build is not None else not_found()

