"""The stand-in's own plumbing on every host: pages fetch their test commands here and report
what happened to them (events the shell raised, command results, load timing)."""

import pages
from routes import Reply, Request, html, json_reply, route

ALL = ("home", "company", "bare", "maker", "outside")
_LONG_POLL = 20.0


@route("GET", r"/_standin/commands", kinds=ALL, internal=True)
def commands(request: Request):
    with request.state.lock:
        on = request.state.commands_on
    if not on:
        return Reply(204)
    role = request.arg("role", "page")
    try:
        wait = min(max(float(request.arg("wait", _LONG_POLL)), 0.0), _LONG_POLL)
    except ValueError:
        wait = _LONG_POLL
    return json_reply(request.state.take_commands(role, request.place.host, wait, request.asking))


@route("POST", r"/_standin/report", kinds=ALL, internal=True)
def report(request: Request):
    body = request.json()
    if not isinstance(body, dict) or not isinstance(body.get("event"), str):
        return json_reply({"error": "expected a JSON object with an event"}, 400)
    request.state.record({**body, "kind": "report", "host": request.place.host, "scheme": request.scheme})
    return Reply(204)


@route("GET", r"/_standin/frame", kinds=("home", "company", "bare"))
def same_origin_frame(request: Request):
    return html(pages.frame(f"Preview on {request.place.host}", **request.page_scripts()))
