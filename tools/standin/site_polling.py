"""What the shell polls in the background: new mail, chat news and website chats of one site, and the
notices of every company of the user in one request on the bare company-site domain. Tests queue
mail, notices and chats per site and switch answers (401, 404, slow, malformed) on the control port.

Cursors work as the web app's do: a request without a cursor (mail "after" 0, no chat "after", a
company without "mail" or "chat") only learns where the cursor stands and gets no items, so the
shell never announces what was there before it looked.
"""

import time
from typing import Optional

from control import ControlError, control
from mailbox import KNOWN_COMPANIES, MAILS, company_id, company_title
from routes import Reply, Request, json_reply, redirect, route
from state import State

SITES = ("home", "company")
ENDPOINTS = ("mail", "chat", "website", "summary", "notices")
_LONG_POLL = 20.0


class Feed:
    """One site's mail, scheduled-email notices, chats and website chats."""

    def __init__(self) -> None:
        self.mails = []      # (seq, item): seq is the mail cursor; item["id"] is seq unless given
        self.held = {}       # seq -> handed to a page to sound first (None until a page took it)
        self.seq = max(m.id for m in MAILS)
        self.notices = []
        self.wait = []
        self.chats = []      # (seq, item)
        self.chat_seq = 100
        self.website = []
        self.counts = {}     # mail, chat, website: set by a test, else counted from the queues

    def keep_newest(self, count: int) -> None:
        """Drops all but the newest count mails and chats; mail held for a page to sound stays."""
        released = self.released()
        dropped = {seq for seq, _ in released[:max(0, len(released) - count)]}
        self.mails = [(seq, item) for seq, item in self.mails if seq not in dropped]
        self.chats = self.chats[max(0, len(self.chats) - count):]

    def released(self) -> list:
        return [(seq, item) for seq, item in self.mails if seq not in self.held]

    def newest_mail(self) -> int:
        return max([seq for seq, _ in self.released()], default=max(m.id for m in MAILS))

    def mail_reply(self, after: int) -> dict:
        released = self.released()
        return {"count": self.counts.get("mail", len(released)), "notices": list(self.notices),
                "next": self.newest_mail(), "wait": list(self.wait),
                "items": [item for seq, item in released if after and seq > after]}

    def chat_reply(self, after: Optional[int]) -> dict:
        return {"badge": self.counts.get("chat", len(self.chats)), "next": self.chat_seq,
                "items": [item for seq, item in self.chats if after is not None and seq > after]}

    def website_badge(self) -> int:
        return self.counts.get("website", len(self.website))


class Book:
    """Every feed, the companies the notices list and the switched answers."""

    def __init__(self) -> None:
        self.feeds = {}
        self.companies = list(KNOWN_COMPANIES)
        self.gone = set()
        self.label = True
        self.answers = {}    # endpoint -> {status, body, delay, host, times}

    def feed(self, host: str) -> Feed:
        return self.feeds.setdefault(host, Feed())


def _book(state: State) -> Book:
    """Call with the state's lock held."""
    if state.polling is None:
        state.polling = Book()
    return state.polling


def _switched(request: Request, endpoint: str) -> Optional[Reply]:
    """The answer a test switched for this endpoint, after its delay; None to answer as usual."""
    with request.state.lock:
        book = _book(request.state)
        answer = book.answers.get(endpoint)
        if not answer or answer.get("host") not in (None, request.place.host):
            return None
        if answer.get("times") is not None:
            answer["times"] -= 1
            if answer["times"] <= 0:
                del book.answers[endpoint]
    deadline = time.monotonic() + float(answer.get("delay") or 0)
    while time.monotonic() < deadline and request.asking():
        time.sleep(0.05)
    if answer.get("status") is None and answer.get("body") is None:
        return None
    body = answer.get("body")
    return Reply(int(answer.get("status") or 200), (body or "").encode(), "application/json")


def _integer(text: Optional[str]) -> Optional[int]:
    try:
        return int(text) if text is not None else None
    except ValueError:
        return None


@route("GET", r"/api/new-mail", kinds=SITES)
def new_mail(request: Request):
    switched = _switched(request, "mail")
    if switched:
        return switched
    after = _integer(request.arg("after"))
    if after is None or request.arg("wait") is None:
        return json_reply({"error": 'expected the query items "after" and "wait"'}, 400)
    with request.state.lock:
        return json_reply(_book(request.state).feed(request.place.host).mail_reply(after))


@route("GET", r"/a/chat/api/news", kinds=SITES)
def chat_news(request: Request):
    switched = _switched(request, "chat")
    if switched:
        return switched
    after = request.arg("after")
    if after is not None and _integer(after) is None:
        return json_reply({"error": '"after" is a number'}, 400)
    with request.state.lock:
        return json_reply(_book(request.state).feed(request.place.host).chat_reply(_integer(after)))


@route("GET", r"/a/customers/api/news", kinds=SITES)
def website_news(request: Request):
    switched = _switched(request, "website")
    if switched:
        return switched
    with request.state.lock:
        return json_reply({"items": list(_book(request.state).feed(request.place.host).website)})


@route("GET", r"/a/customers/api/summary", kinds=SITES)
def website_summary(request: Request):
    switched = _switched(request, "summary")
    if switched:
        return switched
    with request.state.lock:
        return json_reply({"badge": _book(request.state).feed(request.place.host).website_badge()})


def _company_entry(book: Book, name: str, domain: str, cursors) -> dict:
    feed = book.feed(f"{name}.{domain}")
    cursors = cursors if isinstance(cursors, dict) else {}
    chat = feed.chat_reply(cursors.get("chat") if isinstance(cursors.get("chat"), int) else None)
    mail = feed.mail_reply(cursors.get("mail") if isinstance(cursors.get("mail"), int) else 0)
    return {"id": company_id(name), "host": name, "name": company_title(name),
            "state": "gone" if name in book.gone else "ok",
            "chat": {"state": "ok", **chat}, "mail": {"state": "ok", **mail},
            "website": {"state": "ok", "badge": feed.website_badge(), "items": list(feed.website)}}


@route("POST", r"/api/notices", kinds=("bare",))
def notices(request: Request):
    switched = _switched(request, "notices")
    if switched:
        return switched
    body = request.json()
    if (request.headers.get("content-type", "").split(";")[0].strip() != "application/json"
            or request.headers.get("origin") != f"https://{request.hosts.app_domain}"
            or not isinstance(body, dict) or not isinstance(body.get("after"), dict)):
        return json_reply({"error": 'expected JSON {"after": {...}} from the app\'s own origin'}, 400)
    with request.state.lock:
        book = _book(request.state)
        companies = [_company_entry(book, name, request.hosts.app_domain, body["after"].get(company_id(name)))
                     for name in book.companies]
        return json_reply({"label": book.label, "companies": companies})


@route("GET", r"/_standin/cookie", kinds=("home", "company", "bare"))
def set_cookie(request: Request):
    """Gives the browser a cookie (secure, path "/"; for the whole company-site domain with
    shared=1, else for this host alone) and sends it on to "then" on the same host."""
    name = request.arg("name", "")
    if not name.isidentifier():
        return json_reply({"error": "name is letters, digits and _"}, 400)
    then = request.arg("then", "/")
    if not then.startswith("/") or then.startswith("//"):
        then = "/"
    shared = ""
    if request.arg("shared") == "1" and request.place.kind != "home":
        shared = f"; Domain={request.hosts.app_domain}"
    return redirect(then, headers=[("Set-Cookie", f"{name}={request.arg('value', '1')}; Path=/; Secure{shared}")])


# ---- the page's own mail sound (assets/sounder.js)

@route("GET", r"/_standin/to-sound", kinds=SITES, internal=True)
def to_sound(request: Request):
    """Mail held back for a page of this site to sound first; waits a while for some."""
    deadline = time.monotonic() + _LONG_POLL
    with request.state.lock:
        while request.state.sounder_on and request.asking():
            held = _book(request.state).feed(request.place.host).held
            due = [seq for seq, taken in held.items() if not taken]
            if due:
                for seq in due:
                    held[seq] = True
                return json_reply(due)
            left = deadline - time.monotonic()
            if left <= 0:
                return json_reply([])
            request.state.changed.wait(min(left, 1.0))
    return Reply(204)


@route("POST", r"/_standin/sounded", kinds=SITES, internal=True)
def sounded(request: Request):
    """The page sounded these and told the shell: from now on the mail endpoint hands them out."""
    body = request.json()
    ids = body.get("ids") if isinstance(body, dict) else None
    if not isinstance(ids, list):
        return json_reply({"error": 'expected {"ids": [...]}'}, 400)
    with request.state.lock:
        held = _book(request.state).feed(request.place.host).held
        for seq in ids:
            held.pop(seq, None)
    request.state.record({"kind": "report", "event": "page-sounded", "ids": ids, "sounded": body.get("sounded"),
                          "host": request.place.host, "scheme": request.scheme})
    return Reply(204)


# ---- controls

def _site(server, body: dict) -> str:
    if body.get("company"):
        return f"{body['company']}.{server.info['hosts']['appDomain']}".lower()
    return str(body.get("host") or server.info["hosts"]["home"]).lower()


def _objects(body: dict, key: str) -> list:
    items = body.get(key, [])
    if not isinstance(items, list) or not all(isinstance(i, dict) for i in items):
        raise ControlError(400, f'"{key}" is a list of objects')
    return items


@control("POST", "/polling/add")
def add(server, body, query):
    """Queue for one site (host H, or company C on the company-site domain; the home site by default):
    "mail" items (who, subject, snippet, thread; id defaults to the mail's cursor, null leaves it out),
    scheduled-email "notices", "chats", open "website" chats, and "counts" {mail, chat, website} that
    override the badge counts. With "soundFirst": true the mail waits until a page sounded it. With
    "keep": N the site then holds only its N newest mails and N newest chats (a mailbox that stays the
    same size however long news arrives; the cursors still move, so each new item is news)."""
    host = _site(server, body)
    mails, notices_, chats, website = (_objects(body, k) for k in ("mail", "notices", "chats", "website"))
    counts = body.get("counts", {})
    if not isinstance(counts, dict) or not all(k in ("mail", "chat", "website") and isinstance(v, int)
                                               for k, v in counts.items()):
        raise ControlError(400, '"counts" maps mail, chat or website to a number')
    wait = body.get("wait")
    if wait is not None and not (isinstance(wait, list) and all(isinstance(i, int) for i in wait)):
        raise ControlError(400, '"wait" is a list of numbers')
    keep = body.get("keep")
    # At least one: the newest mail is where the mail cursor stands.
    if keep is not None and (not isinstance(keep, int) or isinstance(keep, bool) or keep < 1):
        raise ControlError(400, '"keep" is a number above 0')
    with server.state.lock:
        feed = _book(server.state).feed(host)
        ids = []
        for item in mails:
            feed.seq += 1
            item = {"id": feed.seq, **item}
            if item["id"] is None:
                del item["id"]
            feed.mails.append((feed.seq, item))
            if body.get("soundFirst"):
                feed.held[feed.seq] = False
            ids.append(feed.seq)
        feed.notices += notices_
        for item in chats:
            feed.chat_seq += 1
            feed.chats.append((feed.chat_seq, item))
        feed.website += website
        feed.counts.update(counts)
        if wait is not None:
            feed.wait = wait
        if keep is not None:
            feed.keep_newest(keep)
        server.state.changed.notify_all()
        return {"host": host, "mail": ids, "chatNext": feed.chat_seq}


@control("POST", "/polling/answer")
def answer(server, body, query):
    """Switch how an endpoint (mail, chat, website, summary or notices) answers: "status" and/or raw
    "body" (a malformed reply), after "delay" seconds (a slow one); only for "host", only "times"
    times. {"endpoint": E} alone puts E back to normal."""
    endpoint = body.get("endpoint")
    if endpoint not in ENDPOINTS:
        raise ControlError(400, f"endpoint is one of {', '.join(ENDPOINTS)}")
    fields = {k: body.get(k) for k in ("status", "body", "delay", "host", "times")}
    if fields["status"] is not None and not isinstance(fields["status"], int):
        raise ControlError(400, "status is a number")
    if fields["body"] is not None and not isinstance(fields["body"], str):
        raise ControlError(400, "body is text")
    if fields["times"] is not None and (not isinstance(fields["times"], int) or fields["times"] < 1):
        raise ControlError(400, "times is a number above 0")
    if fields["host"] is not None or body.get("company"):
        fields["host"] = _site(server, body)
    with server.state.lock:
        answers = _book(server.state).answers
        if all(fields[k] is None for k in ("status", "body", "delay")):
            answers.pop(endpoint, None)
        else:
            answers[endpoint] = fields
        return {"answers": answers}


@control("POST", "/polling/companies")
def companies(server, body, query):
    """Which companies the notices list (known names by default), which of them are "gone", and the
    reply's "label"."""
    with server.state.lock:
        book = _book(server.state)
        if "names" in body:
            names = body["names"]
            if not isinstance(names, list) or not all(isinstance(n, str) for n in names):
                raise ControlError(400, "names is a list of company names")
            book.companies = names
        if "gone" in body:
            book.gone = set(body["gone"])
        if "label" in body:
            book.label = bool(body["label"])
        return {"names": book.companies, "gone": sorted(book.gone), "label": book.label,
                "ids": {name: company_id(name) for name in book.companies}}


@control("POST", "/polling/sounder")
def sounder(server, body, query):
    """Pages loaded from now on sound new mail themselves and tell the shell (or, on=false, not)."""
    with server.state.lock:
        server.state.sounder_on = bool(body.get("on", True))
        server.state.changed.notify_all()
        return {"sounder": server.state.sounder_on}

