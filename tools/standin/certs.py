"""The throwaway CA and the one leaf certificate, made with the openssl command line.

The CA carries a name constraint for the stand-in's own hosts, so even a leaked CA key cannot vouch
for any real site in a client that trusts it. Both are made once per state directory and reused.
"""

import fcntl
import json
import os
import subprocess
import tempfile
from dataclasses import dataclass
from pathlib import Path

from hosts import Hosts


class CertificateError(Exception):
    pass


@dataclass(frozen=True)
class Certificates:
    ca: Path
    leaf: Path
    leaf_key: Path


def ensure(state: Path, hosts: Hosts) -> Certificates:
    """Makes what is missing under state (safe against a second stand-in doing the same)."""
    state.mkdir(parents=True, exist_ok=True)
    with open(state / ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        made_for = state / "hosts.json"
        ca, ca_key = state / "ca.pem", state / "ca.key"
        if not (ca.exists() and ca_key.exists() and made_for.exists()):
            _make_ca(state, hosts)
        recorded = json.loads(made_for.read_text())
        missing = [n for n in hosts.constraint_names() if not _covered(n, recorded["constraints"])]
        if missing:
            raise CertificateError(
                f"the CA in {state} was made for {', '.join(recorded['constraints'])}, not for "
                f"{', '.join(missing)}; remove that directory (and rebuild the app) to start afresh")
        leaf, leaf_key = state / "leaf.pem", state / "leaf.key"
        if not (leaf.exists() and leaf_key.exists()) or recorded.get("leaf") != hosts.certificate_names():
            _make_leaf(state, hosts)
            recorded["leaf"] = hosts.certificate_names()
            made_for.write_text(json.dumps(recorded, indent=1))
        return Certificates(ca=ca, leaf=leaf, leaf_key=leaf_key)


def spki_sha256(cert: Path) -> str:
    """Base64 SHA-256 of the certificate's public key, the form browsers take for a test pin."""
    key = _openssl("x509", "-in", str(cert), "-noout", "-pubkey", capture=True)
    der = _openssl("pkey", "-pubin", "-outform", "der", stdin=key, capture=True)
    digest = _openssl("dgst", "-sha256", "-binary", stdin=der, capture=True)
    return _openssl("base64", "-A", stdin=digest, capture=True).decode().strip()


def _covered(name: str, constraints: list) -> bool:
    return any(name == c or name.endswith("." + c) for c in constraints)


def _make_ca(state: Path, hosts: Hosts) -> None:
    permitted = ",".join(f"permitted;DNS:{n}" for n in hosts.constraint_names())
    key = state / "ca.key"
    _openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
             "-keyout", str(key), "-out", str(state / "ca.pem"), "-days", "3650",
             "-subj", "/CN=Brindlow stand-in CA (throwaway)",
             "-addext", "basicConstraints=critical,CA:TRUE,pathlen:0",
             "-addext", "keyUsage=critical,keyCertSign,cRLSign",
             "-addext", f"nameConstraints=critical,{permitted}")
    key.chmod(0o600)
    (state / "hosts.json").write_text(json.dumps({"constraints": hosts.constraint_names()}, indent=1))
    for stale in ("leaf.pem", "leaf.key"):
        (state / stale).unlink(missing_ok=True)


def _make_leaf(state: Path, hosts: Hosts) -> None:
    names = ",".join(f"DNS:{n}" for n in hosts.certificate_names())
    key = state / "leaf.key"
    with tempfile.TemporaryDirectory(dir=state) as work:
        csr, ext = Path(work) / "leaf.csr", Path(work) / "leaf.ext"
        ext.write_text(f"subjectAltName={names}\nbasicConstraints=critical,CA:FALSE\n"
                       "keyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n")
        _openssl("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                 "-keyout", str(key), "-out", str(csr), "-subj", f"/CN={hosts.home}")
        _openssl("x509", "-req", "-in", str(csr), "-CA", str(state / "ca.pem"),
                 "-CAkey", str(state / "ca.key"), "-set_serial", str(int.from_bytes(os.urandom(8), "big")),
                 "-days", "800", "-out", str(state / "leaf.pem"), "-extfile", str(ext))
    key.chmod(0o600)


def _openssl(*args: str, stdin: bytes = None, capture: bool = False) -> bytes:
    done = subprocess.run(["openssl", *args], input=stdin, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, check=False)
    if done.returncode != 0:
        raise CertificateError(f"openssl {args[0]} failed: {done.stderr.decode(errors='replace').strip()}")
    return done.stdout if capture else b""
