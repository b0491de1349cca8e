"""Sign-in and sign-out: the sign-in page a browser shows, the hand-back through the "brindlow"
scheme with a one-time ticket, the redemption of that ticket with its proof-key verifier, and the
connect pages whose flow ends with a "brindlow:" address too."""

import base64
import hashlib
import hmac
import re
import secrets
from typing import Optional
from urllib.parse import parse_qsl, urlencode

import pages
from control import control
from mailbox import KNOWN_COMPANIES, company_id
from routes import Reply, Request, html, redirect, route

PASSED_ON = ("app", "company", "signup", "join", "invite", "other")
SESSION = "brindlow_session"
# A session outlives the app's restarts (the app keeps persistent cookies only).
SESSION_LIFETIME = 30 * 24 * 3600
_HEX16 = re.compile(r"[0-9a-f]{16}")
_BASE64URL43 = re.compile(r"[A-Za-z0-9_-]{43}")


def base64url(data: bytes) -> str:
    return base64.urlsafe_b64encode(data).decode().rstrip("=")


def _session_cookie(request: Request, value: str, extra: str) -> str:
    domain = f"; Domain={request.hosts.app_domain}" if request.place.kind != "home" else ""
    return f"{SESSION}={value}; Path=/; Secure; HttpOnly; SameSite=Lax{domain}{extra}"


def signed_in(request: Request) -> bool:
    with request.state.lock:
        return request.cookies().get(SESSION) in request.state.sessions


def sign_in_first(request: Request) -> Optional[Reply]:
    """The way to the sign-in page for a visitor without a session, while the test asks for one.
    Sessions live on the company-site domain (a sign-in is redeemed there), whose cookies never reach
    the home host: the home site counts its one user signed in once any session exists."""
    with request.state.lock:
        required = request.state.sign_in_required
        anyone = bool(request.state.sessions)
    if not required or signed_in(request) or (request.place.kind == "home" and anyone):
        return None
    # The web app's sign-in page that the app hands to the browser is the one on the bare domain.
    return redirect(f"https://{request.hosts.app_domain}/door/login")


@route("GET", r"/door/login/?", kinds=("home", "bare"))
def sign_in_page(request: Request):
    fields = {k: v for k, v in request.query if k in PASSED_ON}
    if fields.get("app"):
        with request.state.lock:
            request.state.challenges.append(fields["app"])
    return html(pages.sign_in("/door/login", fields, **request.page_scripts()))


@route("POST", r"/door/login/?", kinds=("home", "bare"))
def ticket_issuer(request: Request):
    """Signs the visitor in and hands back a ticket bound to the form's challenge, through the app's
    scheme; with "at" when the ticket is to be redeemed on the company-site domain."""
    form = request.form()
    company = form.get("company", "")
    if not _HEX16.fullmatch(company):
        company = company_id("acme")
    ticket = base64url(secrets.token_bytes(32))
    with request.state.lock:
        request.state.tickets[ticket] = {"challenge": form.get("app", ""), "company": company}
        at_app_domain = request.state.redeem_at_app_domain
    query = {"ticket": ticket, "company": company}
    if request.place.kind == "bare" or at_app_domain:
        query["at"] = f"https://{request.hosts.app_domain}"
    return redirect("brindlow://signed-in?" + urlencode(query))


def _refused(why: str) -> Reply:
    reply = html(pages.notice("Sign-in failed", "This sign-in link has expired or was used already."), 400)
    reply.note = why
    return reply


def _malformed(request: Request) -> str:
    """Why the request is not the app's redeem request, or "" when it is."""
    if request.method != "POST":
        return "not a POST"
    if request.headers.get("content-type", "").split(";")[0].strip().lower() != "application/x-www-form-urlencoded":
        return "not a form body"
    if request.headers.get("x-brindlow-app") != "1":
        return "no X-Brindlow-App: 1"
    fields = parse_qsl(request.body.decode("utf-8", "replace"), keep_blank_values=True)
    if [name for name, _ in fields] != ["ticket", "verifier"]:
        return "the body is not ticket=…&verifier=…"
    if not all(_BASE64URL43.fullmatch(value) for _, value in fields):
        return "a value is not 43 characters of URL-safe Base64"
    return ""


@route(("GET", "POST", "PUT", "PATCH", "DELETE"), r"/door/redeem/?", kinds=("home", "bare"))
def redeem(request: Request):
    """Accepts exactly the app's redeem request: a form POST of ticket and verifier, in this order,
    marked with X-Brindlow-App, whose verifier's S256 transform is the ticket's challenge."""
    why = _malformed(request)
    if why:
        return _refused(why)
    form = request.form()
    with request.state.lock:
        grant = request.state.tickets.pop(form["ticket"], None)
    if not grant:
        return _refused("unknown or used ticket")
    proof = base64url(hashlib.sha256(form["verifier"].encode()).digest())
    if not grant["challenge"] or not hmac.compare_digest(proof, grant["challenge"]):
        return _refused("the verifier does not match the challenge")
    session = secrets.token_urlsafe(24)
    with request.state.lock:
        request.state.sessions.add(session)
    landing = "/"
    if request.place.kind == "bare":
        name = next((c for c in KNOWN_COMPANIES if company_id(c) == grant["company"]), None)
        landing = f"https://{name}.{request.hosts.app_domain}/" if name else "/"
    return redirect(landing, headers=[("Set-Cookie", _session_cookie(request, session, f"; Max-Age={SESSION_LIFETIME}"))])


@route("GET", r"/door/sign-out/?")
def sign_out(request: Request):
    with request.state.lock:
        request.state.sessions.discard(request.cookies().get(SESSION))
    return html(pages.signed_out(request.hosts, **request.page_scripts()),
                headers=[("Set-Cookie", _session_cookie(request, "", "; Max-Age=0"))])


@route("GET", r"/connect/(?P<service>[A-Za-z0-9_-]+)", kinds=("home", "company", "bare"))
def connect_page(request: Request):
    """A connect page: in the app's browser hand-off (app=1) the flow is done at once and hands the
    place to return to ("to", default /chat/) back through the app's scheme."""
    if request.arg("app") != "1":
        return html(pages.notice("Connect", "Open this page from the Brindlow app."))
    return redirect("brindlow://connected?" + urlencode({"to": request.arg("to", "/chat/")}))


@control("POST", "/door/require")
def require_sign_in(server, body, query):
    """Pages of the home site and the company sites send a visitor without a session to sign in."""
    with server.state.lock:
        server.state.sign_in_required = bool(body.get("on", True))
        return {"required": server.state.sign_in_required}


@control("POST", "/door/at")
def redeem_at_app_domain(server, body, query):
    """Callbacks ask for the ticket to be redeemed on the company-site domain ("at")."""
    with server.state.lock:
        server.state.redeem_at_app_domain = bool(body.get("on", True))
        return {"at": server.state.redeem_at_app_domain}


@control("GET", "/door/challenges")
def challenges(server, body, query):
    """The challenges the sign-in page was opened with, oldest first."""
    with server.state.lock:
        return {"challenges": list(server.state.challenges)}
