"""The sample inbox every stand-in site shows, and the companies of the stand-in user."""

import hashlib
from dataclasses import dataclass

KNOWN_COMPANIES = {"acme": "Acme", "globex": "Globex"}
CALL = "/call/0123456789abcdef/room-1"
CALL_ROOM_2 = "/call/0123456789abcdef/room-2"
CALL_ROOM_3 = "/call/0123456789abcdef/room-3"


@dataclass(frozen=True)
class Mail:
    id: int
    who: str
    subject: str
    snippet: str
    at: str
    unread: bool = False


MAILS = (
    Mail(1042, "Sam Porter", "Quote for the spring order", "Hi! Attached is the quote we talked about on Monday…", "09:12", True),
    Mail(1041, "Ines Duarte", "Re: Delivery window", "Thursday between 10 and 12 works for us, thanks.", "08:47", True),
    Mail(1040, "Website chat", "Visitor asked about returns", "Can I return an opened box within 30 days?", "08:30", True),
    Mail(1039, "Kofi Mensah", "Invoice 2024-118", "Please find the invoice for March attached.", "Yesterday"),
    Mail(1038, "Lena Brandt", "Call tomorrow?", "Would 15:00 suit you for a quick call about the rollout?", "Yesterday"),
    Mail(1037, "Support bot", "Weekly summary", "37 conversations closed, median reply time 14 minutes.", "Mon"),
    Mail(1036, "Priya Raman", "Re: Onboarding checklist", "I ticked off the last two items, we are good to go.", "Mon"),
    Mail(1035, "Tomás Ortega", "Catalogue update", "The new catalogue is online; the old links still work.", "Sun"),
)


def company_title(name: str) -> str:
    return KNOWN_COMPANIES.get(name, name.replace("-", " ").title())


def company_id(name: str) -> str:
    """A stable 16-hex-digit identifier for a company name."""
    return hashlib.sha256(name.encode()).hexdigest()[:16]
