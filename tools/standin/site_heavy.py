"""The heavy inbox (heavy_page) on the home site: always at /heavy, and at / itself while the
benchmark asks, so a program that opens the home page by itself loads the same document as one
given an address. Its poll endpoint answers the badge count."""

import pages
from control import control
from routes import Request, html, json_reply, route

_UNREAD = (3, 4, 4, 5, 7, 6, 6, 8)


def instead_of_home(request: Request):
    """The heavy inbox when it stands in for the home page, else None."""
    with request.state.lock:
        on = request.state.heavy_home
    if on and request.place.kind == "home" and request.path == "/":
        return html(pages.heavy(request.hosts, **request.page_scripts()))
    return None


@route("GET", r"/heavy", kinds=("home",))
def heavy(request: Request):
    return html(pages.heavy(request.hosts, **request.page_scripts()))


@route("GET", r"/heavy/counts", kinds=("home",))
def counts(request: Request):
    """The badge: a count that moves through a fixed cycle, one step per poll."""
    with request.state.lock:
        request.state.heavy_polls += 1
        polls = request.state.heavy_polls
    return json_reply({"unread": _UNREAD[polls % len(_UNREAD)], "polls": polls})


@control("POST", "/heavy")
def heavy_home(server, body, query):
    """{"on": true}: the home site's / serves the heavy inbox; false puts the usual inbox back."""
    with server.state.lock:
        server.state.heavy_home = bool(body.get("on", True))
        return {"heavy": server.state.heavy_home}
