"""Helpers of the polling scenarios: the stand-in's polling controls and what the app asked it."""

from . import x11
from .case import E2ECase
from .wait import wait_for

MAIL = "/api/new-mail"
CHAT = "/a/chat/api/news"
WEBSITE = "/a/customers/api/news"
SUMMARY = "/a/customers/api/summary"
NOTICES = "/api/notices"
SINGLE_SITE = (MAIL, CHAT, WEBSITE, SUMMARY)
# The newest mail of every stand-in site before a test adds any: where a primed mail cursor stands.
NEWEST_MAIL = "1042"
# Ticks are 5 s apart; this leaves room for a slow start of the engine.
TICK_WAIT = 30


class PollingCase(E2ECase):
    # ---- the stand-in's polling controls
    def add(self, **queued) -> dict:
        return self.standin.control("POST", "/polling/add", queued)

    def answer(self, endpoint: str, **how) -> dict:
        return self.standin.control("POST", "/polling/answer", {"endpoint": endpoint, **how})

    def companies(self, **choice) -> dict:
        return self.standin.control("POST", "/polling/companies", choice)

    def company_host(self, name: str) -> str:
        return f"{name}.{self.settings.app_domain}"

    # ---- what the app asked
    def polls(self, path: str, since: int = 0, host: str = None) -> list:
        return self.standin.requests(since, host=host or self.settings.home_host, path=path)

    def notices(self, since: int = 0) -> list:
        return self.standin.requests(since, host=self.settings.app_domain, path=NOTICES)

    def single_site(self, since: int = 0) -> list:
        return [e for e in self.standin.requests(since) if e["path"] in SINGLE_SITE]

    def wait_polls(self, path: str, count: int, since: int = 0, host: str = None, timeout: float = TICK_WAIT):
        return wait_for(lambda: len(self.polls(path, since, host)) >= count and self.polls(path, since, host),
                        timeout, f"{count} requests of {path}")

    def summaries_by_check(self, since: int = 0) -> list:
        """For each finished website check, whether it fetched the summary. A check has finished once the
        next one went out: the app asks for the summary after the check's reply and starts no check while
        one is outstanding, and the stand-in logs a request before it answers."""
        checks, summaries = self.polls(WEBSITE, since), self.polls(SUMMARY, since)
        return [any(check["seq"] < s["seq"] < after["seq"] for s in summaries)
                for check, after in zip(checks, checks[1:])]

    def wait_primed(self, host: str = None, since: int = 0):
        """Until the app has taken a first mail reply: its mail requests carry the cursor it was given
        (the newest mail of the stand-in, unless a test added some)."""
        return wait_for(lambda: [e for e in self.polls(MAIL, since, host=host) if query(e).get("after") not in (None, "0")],
                        TICK_WAIT, "a mail request with a primed cursor")

    # ---- what the desktop saw
    def wait_notifications(self, count: int, timeout: float = TICK_WAIT) -> list:
        return wait_for(lambda: len(self.desktop.notifications()) >= count and self.desktop.notifications(),
                        timeout, f"{count} notification(s)")

    def wait_badge(self, count: int, timeout: float = TICK_WAIT) -> dict:
        def shown():
            badges = self.desktop.badges()
            return badges and badges[-1]["properties"]["count"] == count and badges[-1]
        try:
            return wait_for(shown, timeout, f"the badge to show {count}")
        except AssertionError:
            seen = [b["properties"] for b in self.desktop.badges()[-5:]]
            raise AssertionError(f"the badge did not come to {count}; last updates {seen}")

    def hide_window(self, window: int):
        """Closing the window only hides it: the app keeps polling and its notifications show."""
        x11.keys(window, "ctrl+w")
        wait_for(lambda: not self.app.visible_windows(), 10, "the window to hide")


def query(entry: dict) -> dict:
    return dict(entry["query"])
