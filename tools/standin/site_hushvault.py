"""The web app's side of "confirm it's you": it hands out challenges for the device key to sign and
checks a signature against the public key the shell replied with, as the real server would."""

import base64
import binascii
import secrets
import subprocess
import tempfile
import time
from pathlib import Path

from control import ControlError, control

# The DER SubjectPublicKeyInfo of a P-256 key up to its point: followed by the 65-byte X9.63 point.
_P256_SPKI_PREFIX = bytes.fromhex("3059301306072a8648ce3d020106082a8648ce3d030107034200")


def _base64url(data: bytes) -> str:
    return base64.urlsafe_b64encode(data).decode().rstrip("=")


def _standard_base64(text, what: str) -> bytes:
    if not isinstance(text, str):
        raise ControlError(400, f"{what} must be text")
    try:
        return base64.b64decode(text, validate=True)
    except binascii.Error:
        raise ControlError(400, f"{what} is not standard Base64")


@control("POST", "/hushvault/challenge")
def challenge(server, body, query):
    """A fresh challenge in the form the shell signs."""
    return {"challenge": f"brindlow-hushvault-unlock:{_base64url(secrets.token_bytes(6))}:{int(time.time())}:"
                         f"{_base64url(secrets.token_bytes(24))}"}


@control("POST", "/hushvault/verify")
def verify(server, body, query):
    """{public, text, signature} -> {valid}: the public key in X9.63 uncompressed form and the DER
    ECDSA signature, both standard Base64, checked with OpenSSL over the SHA-256 of the text."""
    point = _standard_base64(body.get("public"), "public")
    signature = _standard_base64(body.get("signature"), "signature")
    text = body.get("text")
    if not isinstance(text, str):
        raise ControlError(400, "text must be text")
    if len(point) != 65 or point[0] != 4:
        return {"valid": False, "why": "the public key is not an uncompressed P-256 point"}
    with tempfile.TemporaryDirectory(prefix="standin-hushvault-") as folder:
        key, data, sig = Path(folder, "key.der"), Path(folder, "data"), Path(folder, "sig")
        key.write_bytes(_P256_SPKI_PREFIX + point)
        data.write_bytes(text.encode())
        sig.write_bytes(signature)
        checked = subprocess.run(["openssl", "dgst", "-sha256", "-keyform", "DER", "-verify", str(key),
                                  "-signature", str(sig), str(data)], capture_output=True, text=True)
    return {"valid": checked.returncode == 0 and "Verified OK" in checked.stdout}
