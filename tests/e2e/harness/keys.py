"""The device key's side of a test: the page's "brindlowKey" requests and their answers, the owner's
confirmation in the shell's dialog, and the stand-in's challenge and check of a signature."""

import os
import unittest

from . import owner, x11
from .case import E2ECase

PASSWORD = "owner-test-password"
DIALOG = "Confirm it's you"


class KeyCase(E2ECase):
    """The app started with the owner's secrets of the run: a keyring daemon (unless the class has
    none: `with_keyring = False`) and PAM through pam_wrapper, and the page's requests for the device key."""

    with_keyring = True

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        missing = owner.missing_tools()
        if missing:
            raise unittest.SkipTest("missing " + ", ".join(missing))
        if cls.with_keyring:
            cls.keyring = owner.Keyring(cls.work).start()
            cls.addClassCleanup(cls.keyring.stop)
        # pam_wrapper is preloaded into every process the app starts; inside the engine's sandbox it
        # cannot set itself up and the engine's helpers end at once. Only the app itself calls PAM,
        # so this scenario runs the engine's helpers without their sandbox.
        cls.owner_env = {**os.environ, **owner.pam_environment(cls.work, PASSWORD),
                         "WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS": "1"}

    def setUp(self):
        super().setUp()
        self.app.env = self.owner_env
        self.standin.enable_commands()
        self.start_app()

    # ---- helpers
    def show(self, url: str, title: str):
        self.standin.command("navigate", url=url)
        self.app.wait_title(title)

    def show_bare_domain_page(self):
        self.show(f"https://{self.settings.app_domain}/acme/mail/", "Acme · Brindlow")

    def post(self, body: dict, **target) -> int:
        """Has the page (the bare domain's, unless `host` names another) post a request."""
        target.setdefault("host", self.settings.app_domain)
        return self.standin.command("post", name="brindlowKey", body=body, **target)

    def answer(self, command: int, timeout: float = 60) -> tuple:
        """(value, None) when the page's promise resolved, (None, error text) when it was rejected."""
        result = self.standin.command_result(command, timeout)
        return (result.get("result"), None) if result["event"] == "done" else (None, result.get("error"))

    def dialog(self) -> int:
        return self.app.wait_title(DIALOG, 60)

    def confirm(self, password: str = PASSWORD):
        window = self.dialog()
        x11.type_text(window, password)
        x11.keys(window, "Return")

    def challenge(self) -> str:
        return self.standin.control("POST", "/hushvault/challenge")["challenge"]

    def verified(self, reply: dict, text: str) -> bool:
        body = {"public": reply["public"], "text": text, "signature": reply["signature"]}
        return self.standin.control("POST", "/hushvault/verify", body)["valid"]
