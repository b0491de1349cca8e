"""Hostile frames: what the outside site serves to a frame of its own that attacks the shell. The
commands such a frame obeys (pop-ups, dialogs and giant page messages without a click) are in
assets/hostile.js; these are the addresses it leaves for, which the app must never act on."""

from routes import Reply, Request, redirect, route


@route("GET", r"/hostile/attachment", kinds=("outside",))
def attachment(request: Request):
    """A file the server sends as an attachment: a frame that goes there must not save it."""
    return Reply(200, b"dropped by a frame of another site\n", "text/plain; charset=utf-8",
                 [("Content-Disposition", 'attachment; filename="hostile.txt"')])


@route("GET", r"/hostile/to-door", kinds=("outside",))
def to_door(request: Request):
    """A redirect to the app's sign-in page on the bare domain."""
    return redirect(f"https://{request.hosts.app_domain}/door/login", status=302)
