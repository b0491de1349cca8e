"""HTML of the stand-in's pages. Static apart from event handlers; scripts that poll, report timing
or sound new mail are added only while a test asks for them."""

from html import escape
from pathlib import Path
from typing import Optional

import heavy_page
from hosts import Hosts
from mailbox import CALL, CALL_ROOM_2, CALL_ROOM_3, KNOWN_COMPANIES, MAILS, company_title

_ASSETS = Path(__file__).resolve().parent / "assets"


def _asset(name: str) -> str:
    return (_ASSETS / name).read_text()


def document(title: str, body: str, *, role: str = "page", commands: bool = False,
             timing: bool = False, sounder: bool = False, own: Optional[str] = None,
             inline: Optional[str] = None) -> str:
    scripts = [_asset("page.js")]
    if own:
        scripts.append(_asset(own))
    if inline:
        scripts.append(inline)
    if commands:
        scripts.append(_asset("hostile.js"))
        scripts.append(_asset("commands.js"))
    if timing:
        scripts.append(_asset("timing.js"))
    if sounder and role == "page":
        scripts.append(_asset("sounder.js"))
    script = "".join(f"<script>{s}</script>\n" for s in scripts)
    return (f'<!doctype html>\n<html lang="en"><head><meta charset="utf-8">'
            f'<meta name="viewport" content="width=device-width"><title>{escape(title)}</title>'
            f'<style>{_asset("inbox.css")}</style></head>\n'
            f'<body data-role="{role}">\n{body}\n{script}</body></html>\n')


def inbox(hosts: Hosts, company: Optional[str], path: str, **scripts) -> str:
    """The inbox: the home site when company is None, else that company's site."""
    title = f"{company_title(company)} · Brindlow" if company else "Inbox · Brindlow"
    switcher = [("home", "All companies", f"https://{hosts.home}/")]
    switcher += [(c, t, f"https://{c}.{hosts.app_domain}/") for c, t in KNOWN_COMPANIES.items()]
    links = "".join(f'<a id="company-{c}" href="{href}"{" class=on" if c == (company or "home") else ""}>'
                    f'{escape(t)}</a>' for c, t, href in switcher)
    rows = "".join(
        f'<article class="mail{" unread" if m.unread else ""}" data-email-id="{m.id}">'
        f'<b>{escape(m.who)}</b><time>{m.at}</time><span>{escape(m.subject)}</span>'
        f'<small>{escape(m.snippet)}</small></article>' for m in MAILS)
    first = MAILS[0]
    frames = ""
    if company:
        frames = (f'<div class="frames"><iframe id="outside-frame" title="Partner offer" '
                  f'src="https://{hosts.outside}/frame"></iframe>'
                  f'<iframe id="preview-frame" title="Preview" src="/_standin/frame"></iframe></div>')
    body = f"""<header class="bar">
<a class="logo" id="home-link" href="/">Brindlow</a>
<nav class="companies" aria-label="Companies">{links}</nav>
<input class="search" placeholder="Search mail" aria-label="Search mail">
<nav class="account"><a id="signin-link" href="https://{hosts.app_domain}/door/login">Switch account</a>
<a id="signout-link" href="/door/sign-out">Sign out</a></nav>
</header>
<div class="main">
<aside class="folders">
<a class="on" href="/mail/#/inbox">Inbox <b>3</b></a><a href="/mail/#/mine">Assigned to me</a>
<a href="/chat/">Chats</a><a href="/customers/#/inbox">Website chats <b>1</b></a>
<a href="/mail/#/drafts">Drafts</a><a href="/mail/#/sent">Sent</a>
</aside>
<section class="list" id="mail-list" aria-label="Mail">{rows}</section>
<section class="reader">
<h1>{escape(first.subject)}</h1>
<p class="from">{escape(first.who)} &lt;sam@porter.example.test&gt; · {first.at}</p>
<p>Hi! Attached is the quote we talked about on Monday. If it suits you, we can go through it
together: <a id="call-link" href="https://acme.{hosts.app_domain}{CALL}">join the call in room-1</a>.</p>
<p class="calls">Other calls: <a id="call-link-2" href="https://acme.{hosts.app_domain}{CALL_ROOM_2}">room-2</a>
· <a id="call-link-3" href="https://acme.{hosts.app_domain}{CALL_ROOM_3}">room-3</a>
· <a id="call-link-timer" href="https://acme.{hosts.app_domain}{CALL_ROOM_3}?ticks=1">room-3 with a timer</a></p>
<p>Attachment: <a id="part-link" href="/mail/part/{first.id}/2/quote.pdf" target="_blank">quote.pdf</a>
· <a id="download-link" href="/files/brochure.zip">brochure.zip</a></p>
<p>Connect your mailbox: <a id="connect-link" href="/connect/mailbox?to=/mail/42">connect</a>.</p>
<p>More about us on <a id="outside-link" href="https://{hosts.outside}/">outside.example.test</a>,
or write to <a id="mailto-link" href="mailto:sam@porter.example.test">sam@porter.example.test</a>.</p>
<p class="route">Place: <output id="routed">{escape(path)}</output></p>
{frames}
</section>
</div>"""
    return document(title, body, **scripts)


def heavy(hosts: Hosts, **scripts) -> str:
    """The heavy inbox (heavy_page): what the benchmark loads to weigh the programs on a real page."""
    body, script = heavy_page.parts(hosts.outside)
    return document("Inbox · Brindlow", body, inline=script, **scripts)


def frame(note: str, **scripts) -> str:
    """A small page shown in an iframe; hovering it tries to report an email id like a mail row."""
    body = (f'<div data-email-id="frame-{escape(note)}" style="padding:10px;height:100vh">'
            f'<b>{escape(note)}</b><br><small>Hover me</small></div>')
    return document(note, body, role="frame", **scripts)


def companies(hosts: Hosts, **scripts) -> str:
    links = "".join(f'<p><a id="company-{c}" href="https://{c}.{hosts.app_domain}/">{escape(t)}</a></p>'
                    for c, t in KNOWN_COMPANIES.items())
    return document("Choose a company · Brindlow", f'<main class="door"><h1>Choose a company</h1>{links}</main>',
                    **scripts)


def outside(hosts: Hosts) -> str:
    body = (f'<main class="door"><h1>Outside Example</h1><p>A site outside the app. It should open in '
            f'the default browser, never in the app window.</p>'
            f'<p><a href="https://{hosts.home}/">Back to Brindlow</a></p></main>')
    return document("Outside Example", body)


def sign_in(action: str, fields: dict, **scripts) -> str:
    hidden = "".join(f'<input type="hidden" name="{escape(k)}" value="{escape(v)}">' for k, v in fields.items())
    body = (f'<main class="door"><h1>Sign in to Brindlow</h1>'
            f'<form method="post" action="{escape(action)}">{hidden}'
            f'<input name="email" type="email" value="agent@brindlow.test" aria-label="Email">'
            f'<input name="password" type="password" value="stand-in" aria-label="Password">'
            f'<button id="sign-in" type="submit">Sign in</button></form></main>')
    return document("Sign in to Brindlow", body, **scripts)


def signed_out(hosts: Hosts, **scripts) -> str:
    body = (f'<main class="door"><h1>You are signed out</h1>'
            f'<p><a id="signin-link" href="https://{hosts.app_domain}/door/login">Sign in again</a></p></main>')
    return document("Signed out · Brindlow", body, **scripts)


def notice(title: str, text: str, **scripts) -> str:
    return document(title, f'<main class="door"><h1>{escape(title)}</h1><p>{escape(text)}</p></main>', **scripts)


def call(hosts: Hosts, room: str, leave: str = "300", ticks: bool = False, join: str = "click", **scripts) -> str:
    """A call: "Join call" shows the leave button and starts the camera; the leave button goes `leave`
    milliseconds after a click ("never": it stays). An iframe showing another call page of the same
    host (which a call window never lets load) and an outside link come with it. join "auto" joins
    at once, and then the page has no iframe: the benchmark's call pages are alike in every program."""
    frame = ('<iframe id="call-frame" title="Notes" src="/call/0123456789abcdef/notes"></iframe>'
             if join != "auto" else "")
    body = (f'<main class="door call" data-leave="{escape(leave)}" data-ticks="{"on" if ticks else "off"}" '
            f'data-join="{escape(join)}">'
            f'<h1>Call · {escape(room)}</h1><p id="call-state">Not in the call yet.</p>'
            f'<p id="call-stage"><button class="join" type="button">Join call</button></p>'
            f'<video id="camera" muted playsinline width="160" height="120"></video>'
            f'<p>Agenda on <a id="call-outside-link" href="https://{hosts.outside}/agenda">outside.example.test</a>.</p>'
            f'{frame}</main>')
    return document(f"Call {room} · Brindlow", body, role="call", own="call.js", **scripts)


def maker(hosts: Hosts) -> str:
    body = ('<main class="door"><h1>Brindlow for your desktop</h1>'
            '<p><a id="installer" href="/download/brindlow_amd64.deb">Download</a></p></main>')
    return document("Brindlow · Download", body)
