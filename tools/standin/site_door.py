"""Sign-in and sign-out: the sign-in page a browser shows, the hand-back through the "brindlow"
scheme with a one-time ticket, and the redemption of that ticket with its proof-key verifier."""

import base64
import hashlib
import hmac
import re
import secrets
from urllib.parse import urlencode

import pages
from mailbox import KNOWN_COMPANIES, company_id
from routes import Request, html, redirect, route

PASSED_ON = ("app", "company", "signup", "join", "invite", "other")
SESSION = "brindlow_session"
_HEX16 = re.compile(r"[0-9a-f]{16}")


def base64url(data: bytes) -> str:
    return base64.urlsafe_b64encode(data).decode().rstrip("=")


def _session_cookie(request: Request, value: str, extra: str) -> str:
    domain = f"; Domain={request.hosts.app_domain}" if request.place.kind != "home" else ""
    return f"{SESSION}={value}; Path=/; Secure; HttpOnly; SameSite=Lax{domain}{extra}"


@route("GET", r"/door/login/?", kinds=("home", "bare"))
def sign_in_page(request: Request):
    fields = {k: v for k, v in request.query if k in PASSED_ON}
    return html(pages.sign_in("/door/login", fields, **request.page_scripts()))


@route("POST", r"/door/login/?", kinds=("home", "bare"))
def signed_in(request: Request):
    form = request.form()
    company = form.get("company", "")
    if not _HEX16.fullmatch(company):
        company = company_id("acme")
    ticket = base64url(secrets.token_bytes(32))
    with request.state.lock:
        request.state.tickets[ticket] = {"challenge": form.get("app", ""), "company": company}
    query = {"ticket": ticket, "company": company}
    if request.place.kind == "bare":
        query["at"] = f"https://{request.hosts.app_domain}"
    return redirect("brindlow://signed-in?" + urlencode(query))


@route("POST", r"/door/redeem", kinds=("home", "bare"))
def redeem(request: Request):
    form = request.form()
    with request.state.lock:
        grant = request.state.tickets.pop(form.get("ticket", ""), None)
    verifier = form.get("verifier", "")
    proof = base64url(hashlib.sha256(verifier.encode()).digest())
    if not grant or not grant["challenge"] or not hmac.compare_digest(proof, grant["challenge"]):
        return html(pages.notice("Sign-in failed", "This sign-in link has expired or was used already."), 400)
    session = secrets.token_urlsafe(24)
    with request.state.lock:
        request.state.sessions.add(session)
    landing = "/"
    if request.place.kind == "bare":
        name = next((c for c in KNOWN_COMPANIES if company_id(c) == grant["company"]), None)
        landing = f"https://{name}.{request.hosts.app_domain}/" if name else "/"
    return redirect(landing, headers=[("Set-Cookie", _session_cookie(request, session, ""))])


@route("GET", r"/door/sign-out/?")
def sign_out(request: Request):
    with request.state.lock:
        request.state.sessions.discard(request.cookies().get(SESSION))
    return html(pages.signed_out(request.hosts, **request.page_scripts()),
                headers=[("Set-Cookie", _session_cookie(request, "", "; Max-Age=0"))])
