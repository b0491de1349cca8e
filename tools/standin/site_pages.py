"""The web app's pages: the inbox on the home site and on every company site, call pages, and the
pages of the outside site and the maker's site."""

import time

import pages
from control import control
from hosts import RESERVED, valid_company_name
from routes import Request, html, not_found, route
from site_door import sign_in_first
from site_heavy import instead_of_home

SECTIONS = r"(mail|chat|customers|calendar|docs|tasks|settings|activity|agents|handbook|numbers)"


def _place_shown(request: Request) -> str:
    return request.path + (f"?{request.raw_query}" if request.raw_query else "")


@route("GET", r"/call/[0-9a-f]{16}/(?P<room>[A-Za-z0-9_/-]+)", kinds=("home", "company"))
def call_page(request: Request):
    """?leave=MS or never: how long the leave button stays after a click (300 ms by default);
    ?ticks=1: the page reports the rate of a 100 ms timer."""
    leave = request.arg("leave", "300")
    if leave != "never" and not leave.isdigit():
        leave = "300"
    with request.state.lock:
        join = request.state.calls_join
    return html(pages.call(request.hosts, request.match["room"], leave=leave, ticks=request.arg("ticks") == "1",
                           join=join, **request.page_scripts()))


@control("POST", "/calls")
def calls(server, body, query):
    """{"join": "auto"}: call pages served from now on join their call as soon as they load (the
    benchmark's windows, each of which cannot be told apart by a command); "click" puts it back."""
    join = body.get("join", "click")
    if join not in ("auto", "click"):
        raise ValueError('join is "auto" or "click"')
    with server.state.lock:
        server.state.calls_join = join
    return {"join": join}


@route("GET", rf"/|/{SECTIONS}(/.*)?", kinds=("home", "company"))
def inbox(request: Request):
    """?hold=1: the server takes the request and never answers (until the client goes, at most ten
    minutes): a page load that stays in flight. The log has it at once as "held", and as a request
    once the client has gone."""
    if request.arg("hold") == "1":
        request.state.record({"kind": "held", "host": request.place.host, "path": request.path})
        deadline = time.monotonic() + 600
        while request.asking() and time.monotonic() < deadline:
            time.sleep(0.2)
        return not_found()
    gate = sign_in_first(request)
    if gate:
        return gate
    heavy = instead_of_home(request)
    if heavy:
        return heavy
    return html(pages.inbox(request.hosts, request.place.company, _place_shown(request), **request.page_scripts()))


@route("GET", r"/", kinds=("bare",))
def bare_root(request: Request):
    return html(pages.companies(request.hosts, **request.page_scripts()))


@route("GET", r"/(?P<company>[a-z0-9-]+)(/.*)?", kinds=("bare",))
def bare_company(request: Request):
    """A company addressed on the bare domain by its first path segment."""
    company = request.match["company"]
    if not valid_company_name(company) or company in RESERVED:
        return not_found()
    gate = sign_in_first(request)
    if gate:
        return gate
    return html(pages.inbox(request.hosts, company, _place_shown(request), **request.page_scripts()))


@route("GET", r"/", kinds=("outside",))
def outside_home(request: Request):
    return html(pages.outside(request.hosts))


@route("GET", r"/frame", kinds=("outside",))
def outside_frame(request: Request):
    return html(pages.frame("Partner offer from outside.example.test", **request.page_scripts()))


@route("GET", r"/", kinds=("maker",))
def maker_home(request: Request):
    return html(pages.maker(request.hosts))
