"""The heavy inbox: a page as costly as the real web app's, for the whole-app benchmark.

About 500 mail rows rendered at load from an inline JSON blob, a folder and tag navigation whose
counts the script works out, a cross-origin iframe (the outside site's /frame), a few hundred KB of
generated script that builds widgets, filters, sorts and lays out at load, and a poll every 5 s of
/heavy/counts that updates a badge. Everything comes from one fixed seed, so the page is the same
bytes on every request and every run: the programs compared all load the same document.
"""

import json
import random
from functools import lru_cache
from html import escape

SEED = 20261217
ROWS = 500
MODULES = 200
POLL_MS = 5000

_FIRST = ("Sam", "Ines", "Kofi", "Lena", "Priya", "Tomás", "Mei", "Oskar", "Amara", "Jonas", "Zeynep", "Ravi",
          "Hana", "Mateo", "Aoife", "Yusuf", "Clara", "Dmitri", "Nia", "Pablo", "Sofia", "Tariq", "Elin", "Kenji")
_LAST = ("Porter", "Duarte", "Mensah", "Brandt", "Raman", "Ortega", "Lindqvist", "Okafor", "Novak", "Haddad",
         "Moreau", "Tanaka", "Kowalski", "Fischer", "Alvarez", "Byrne", "Costa", "Eriksen", "Ivanova", "Nair")
_COMPANIES = ("porter.example.test", "northwind.example.test", "bluefin.example.test", "oakridge.example.test",
              "kestrel.example.test", "lumen.example.test", "harbor.example.test", "tallis.example.test")
_TOPICS = ("quote", "delivery window", "invoice", "returns", "onboarding checklist", "catalogue", "renewal",
           "refund", "login trouble", "shipping label", "bulk order", "price list", "contract", "training",
           "warranty claim", "API key", "data export", "holiday hours", "new seat", "payment failed")
_OPENERS = ("Question about the", "Re:", "Fwd:", "Update on the", "Problem with the", "Thanks for the",
            "Follow-up:", "Urgent:", "About our")
_WORDS = ("please", "attached", "thanks", "tomorrow", "order", "team", "customer", "week", "price", "account",
          "ticket", "reply", "schedule", "invoice", "update", "review", "confirm", "access", "billing", "report",
          "shipment", "details", "contract", "support", "question", "rollout", "meeting", "number", "status")
_FOLDERS = ("inbox", "mine", "waiting", "closed", "spam")
_TAGS = ("billing", "vip", "bug", "sales", "returns", "legal", "partner", "press")
_TIMES = ("Yesterday", "Mon", "Sun", "Sat", "Fri", "Thu")


def _mails(rng: random.Random) -> list:
    mails = []
    for n in range(ROWS):
        first, last = rng.choice(_FIRST), rng.choice(_LAST)
        topic = rng.choice(_TOPICS)
        at = f"{rng.randrange(7, 19):02}:{rng.randrange(60):02}" if n < 40 else _TIMES[min(n // 80, 5)]
        mails.append({
            "id": 90000 - n,
            "who": f"{first} {last}",
            "email": f"{first.lower()}.{last.lower()}@{rng.choice(_COMPANIES)}".replace("á", "a"),
            "subject": f"{rng.choice(_OPENERS)} {topic}",
            "snippet": " ".join(rng.choice(_WORDS) for _ in range(rng.randrange(10, 22))).capitalize() + ".",
            "at": at,
            "unread": rng.random() < 0.18,
            "folder": rng.choices(_FOLDERS, weights=(60, 15, 12, 10, 3))[0],
            "tags": sorted(rng.sample(_TAGS, rng.randrange(0, 3))),
            "assignee": rng.choice(("me", "ines", "kofi", "", "")),
        })
    return mails


def _word(rng: random.Random) -> str:
    return rng.choice(_WORDS) + rng.choice(("", "s", "ed", "ing"))


# Module bodies; each module is what a bundler emits for one component: its strings and one function
# that does DOM work at load. {n} is the module number, {table} its strings, {a} {b} {c} small numbers.
_TEMPLATES = (
    # A widget: a list of items from the strings and the rows.
    """M[{n}] = function (ctx) {{
  const table = {table};
  const root = document.createElement('section');
  root.className = 'w w{n}';
  root.setAttribute('aria-label', table[{a} % table.length]);
  for (let i = 0; i < {b}; i++) {{
    const row = ctx.mails[(i * {c} + {n}) % ctx.mails.length];
    const item = document.createElement('div');
    item.className = i % 2 ? 'w-item odd' : 'w-item';
    item.dataset.k = String((i * 2654435761 + {n}) >>> 0);
    const name = document.createElement('b');
    name.textContent = row.who;
    const text = document.createElement('span');
    text.textContent = table[(i + {a}) % table.length] + ' · ' + row.subject;
    item.append(name, text);
    root.appendChild(item);
  }}
  ctx.stash.appendChild(root);
  return root.querySelectorAll('.odd').length;
}};""",
    # A filter and sort over the rows, with a summary table.
    """M[{n}] = function (ctx) {{
  const table = {table};
  const tag = ctx.tags[{b} % ctx.tags.length];
  const picked = ctx.mails.filter((m) => (m.id + {a}) % {c} === 0 || m.tags.indexOf(tag) >= 0);
  picked.sort((x, y) => x.who.localeCompare(y.who) || y.id - x.id);
  const grid = document.createElement('table');
  grid.className = 'w w{n}';
  const body = grid.createTBody();
  for (const m of picked.slice(0, {b} + 4)) {{
    const tr = body.insertRow();
    tr.insertCell().textContent = m.who;
    tr.insertCell().textContent = m.subject.toUpperCase().slice(0, 24);
    tr.insertCell().textContent = table[m.id % table.length];
  }}
  ctx.stash.appendChild(grid);
  return grid.rows.length + picked.length;
}};""",
    # A template cloned and filled, then measured (a layout).
    """M[{n}] = function (ctx) {{
  const table = {table};
  const tpl = document.createElement('template');
  tpl.innerHTML = '<article class="card"><h3></h3><p></p><footer><i></i><em></em></footer></article>';
  const box = document.createElement('div');
  box.className = 'w w{n}';
  for (let i = 0; i < {b}; i++) {{
    const card = tpl.content.firstChild.cloneNode(true);
    card.querySelector('h3').textContent = table[(i * {a}) % table.length];
    card.querySelector('p').textContent = ctx.mails[(i * {c}) % ctx.mails.length].snippet;
    card.querySelector('i').textContent = String(i + {n});
    card.querySelector('em').textContent = table[(i + {c}) % table.length];
    box.appendChild(card);
  }}
  ctx.stash.appendChild(box);
  return box.offsetHeight + box.childElementCount;
}};""",
    # Formatting: a dictionary of messages turned into an index.
    """M[{n}] = function (ctx) {{
  const table = {table};
  const index = new Map();
  for (let i = 0; i < ctx.mails.length; i += {a}) {{
    const m = ctx.mails[i];
    const key = table[(m.id ^ {n}) % table.length];
    const seen = index.get(key) || [];
    seen.push(m.id.toString(36) + ':' + m.at);
    index.set(key, seen);
  }}
  const list = document.createElement('ul');
  list.className = 'w w{n}';
  for (const [key, ids] of [...index.entries()].sort()) {{
    const li = document.createElement('li');
    li.title = ids.join(',');
    li.textContent = key + ' (' + ids.length + ')';
    list.appendChild(li);
  }}
  ctx.stash.appendChild(list);
  return index.size;
}};""",
)


def _script(rng: random.Random) -> str:
    parts = ["// The inbox bundle: its modules, run at load.", "const M = [];"]
    for n in range(MODULES):
        strings = [" ".join(_word(rng) for _ in range(rng.randrange(2, 5))) for _ in range(rng.randrange(24, 34))]
        table = json.dumps(strings, ensure_ascii=False)
        template = _TEMPLATES[n % len(_TEMPLATES)]
        parts.append(template.format(n=n, table=table, a=rng.randrange(1, 9), b=rng.randrange(6, 14),
                                     c=rng.randrange(3, 17)))
    parts.append(_BOOT.replace("{poll}", str(POLL_MS)))
    return "\n".join(parts)


_BOOT = r"""(() => {
  const mails = JSON.parse(document.getElementById('mail-data').textContent);
  const list = document.getElementById('mail-list');
  const rows = document.createDocumentFragment();
  for (const m of mails) {
    const row = document.createElement('article');
    row.className = m.unread ? 'mail unread' : 'mail';
    row.dataset.emailId = String(m.id);
    const who = document.createElement('b');
    who.textContent = m.who;
    const at = document.createElement('time');
    at.textContent = m.at;
    const subject = document.createElement('span');
    subject.textContent = m.subject;
    const snippet = document.createElement('small');
    snippet.textContent = m.snippet;
    row.append(who, at, subject, snippet);
    for (const tag of m.tags) {
      const chip = document.createElement('i');
      chip.className = 'tag tag-' + tag;
      chip.textContent = tag;
      row.appendChild(chip);
    }
    rows.appendChild(row);
  }
  list.appendChild(rows);

  const count = (test) => mails.reduce((n, m) => n + (test(m) ? 1 : 0), 0);
  for (const link of document.querySelectorAll('[data-folder]')) {
    const folder = link.dataset.folder;
    link.querySelector('b').textContent = String(count((m) => m.unread && m.folder === folder));
  }
  const tags = [...new Set(mails.flatMap((m) => m.tags))].sort();
  const tagNav = document.getElementById('tag-nav');
  for (const tag of tags) {
    const link = document.createElement('a');
    link.href = '/mail/#/tag/' + tag;
    link.textContent = tag + ' ';
    const n = document.createElement('b');
    n.textContent = String(count((m) => m.tags.indexOf(tag) >= 0));
    link.appendChild(n);
    tagNav.appendChild(link);
  }
  const mine = document.querySelector('[data-assigned] b');
  mine.textContent = String(count((m) => m.assignee === 'me'));

  const first = mails[0];
  document.getElementById('reader-subject').textContent = first.subject;
  document.getElementById('reader-from').textContent = first.who + ' <' + first.email + '> · ' + first.at;
  document.getElementById('reader-text').textContent = first.snippet;

  const ctx = { mails, tags, stash: document.getElementById('widgets') };
  let total = 0;
  for (const run of M) total += run(ctx);
  document.body.dataset.work = String(total);

  const badge = document.getElementById('badge');
  const poll = () => fetch('/heavy/counts', { cache: 'no-store' })
    .then((r) => r.json())
    .then((c) => { badge.textContent = String(c.unread); })
    .catch(() => {});
  setInterval(poll, {poll});
})();"""

_STYLE = """
.tags { margin-top: 14px; display: flex; flex-direction: column; }
.tags a { padding: 3px 10px; text-decoration: none; color: var(--muted); }
.badge { background: var(--accent); color: #fff; border-radius: 9px; padding: 0 7px; font-size: 12px; }
.mail .tag { font-style: normal; font-size: 11px; color: var(--muted); margin-right: 6px; }
#widgets { position: absolute; left: -12000px; top: 0; width: 900px; }
.reader iframe { border: 1px solid var(--line); border-radius: 6px; width: 320px; height: 90px; background: #fff; }
"""


@lru_cache(maxsize=4)
def parts(outside: str) -> tuple:
    """(body, script) of the heavy inbox with this outside host in its iframe; the same every time."""
    rng = random.Random(SEED)
    mails = _mails(rng)
    # "<" never appears raw inside the blob, so no text in it can end its script element.
    blob = json.dumps(mails, ensure_ascii=False, separators=(",", ":")).replace("<", "\\u003c")
    folders = (("inbox", "Inbox"), ("waiting", "Waiting"), ("closed", "Closed"), ("spam", "Spam"))
    nav = "".join(f'<a href="/mail/#/{key}" data-folder="{key}">{label} <b></b></a>' for key, label in folders)
    body = f"""<style>{_STYLE}</style>
<header class="bar">
<a class="logo" id="home-link" href="/">Brindlow</a>
<input class="search" placeholder="Search mail" aria-label="Search mail">
<nav class="account"><span class="badge" id="badge" title="Unread">0</span>
<a id="signout-link" href="/door/sign-out">Sign out</a></nav>
</header>
<div class="main">
<aside class="folders" aria-label="Folders">{nav}
<a href="/mail/#/mine" data-assigned>Assigned to me <b></b></a>
<nav class="tags" id="tag-nav" aria-label="Tags"></nav>
</aside>
<section class="list" id="mail-list" aria-label="Mail"></section>
<section class="reader">
<h1 id="reader-subject"></h1>
<p class="from" id="reader-from"></p>
<p id="reader-text"></p>
<iframe id="outside-frame" title="Partner offer" src="https://{escape(outside)}/frame"></iframe>
</section>
</div>
<div id="widgets" aria-hidden="true"></div>
<script type="application/json" id="mail-data">{blob}</script>"""
    return body, _script(rng)
