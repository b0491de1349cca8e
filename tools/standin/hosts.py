"""The host names the stand-in answers for, and what each one is."""

import re
from dataclasses import dataclass
from typing import Optional
from urllib.parse import urlsplit

# The web app's own top-level paths; they can never name a company on the bare domain.
RESERVED = {"mail", "calendar", "docs", "tasks", "customers", "handbook", "numbers", "chat",
            "settings", "activity", "agents", "a", "door", "app"}

_NAME = re.compile(r"[a-z0-9-]{3,40}")


def valid_company_name(name: str) -> bool:
    return bool(_NAME.fullmatch(name)) and not name.startswith("-") and not name.endswith("-")


@dataclass(frozen=True)
class Place:
    """Where a request landed: kind is home, company, bare, maker or outside."""
    kind: str
    host: str
    company: Optional[str] = None


@dataclass(frozen=True)
class Hosts:
    home: str = "app.brindlow.test"
    app_domain: str = "brindlow-sites.test"
    maker: str = "www.brindlow-maker.test"
    outside: str = "outside.example.test"

    @staticmethod
    def from_addresses(site: str, app_domain: str, maker: str, outside: str) -> "Hosts":
        return Hosts(home=_host_of(site), app_domain=app_domain.lower(), maker=_host_of(maker),
                     outside=outside.lower())

    def place(self, host: str) -> Optional[Place]:
        """The place for a host name, or None for a host the stand-in does not serve."""
        host = host.lower().rstrip(".")
        if host == self.home:
            return Place("home", host)
        if host == self.app_domain:
            return Place("bare", host)
        if host == self.maker:
            return Place("maker", host)
        if host == self.outside:
            return Place("outside", host)
        suffix = "." + self.app_domain
        if host.endswith(suffix):
            label = host[: -len(suffix)]
            if valid_company_name(label):
                return Place("company", host, label)
        return None

    def certificate_names(self) -> list:
        """DNS names the leaf certificate must carry: every served host, companies by wildcard."""
        return [self.home, self.app_domain, "*." + self.app_domain, self.maker, self.outside]

    def constraint_names(self) -> list:
        """The only names the throwaway CA may vouch for (a name constraint also covers subdomains)."""
        return sorted({self.home, self.app_domain, self.maker, self.outside})

    def as_json(self) -> dict:
        return {"home": self.home, "appDomain": self.app_domain, "maker": self.maker,
                "outside": self.outside}


def _host_of(address: str) -> str:
    host = urlsplit(address).hostname
    if not host:
        raise ValueError(f"no host in {address!r}")
    return host.lower()
