"""The device key when the owner's secrets are not there: no keyring on the session bus at all, and
a keyring that is locked (unlocking it would ask in a prompt the session cannot show). The page's
request is refused with the texts the web app reads, the key already kept is not replaced by a new
one, and once the keyring is back the same key signs again; the app runs on and polls throughout.
The key hardware is out of reach here: the app looks for it at /dev/tpmrm0, which a test cannot make
without changing the machine, so the TPM failing mid-signature is tested on the adapter itself
(tests/platform/gtk/owner/TpmDeviceKeysTest.cpp)."""

from harness.faults import FaultCase
from harness.keys import KeyCase

COULD_NOT_MAKE = "This Mac couldn't make its key. Try again."
NOT_SET_UP = "This Mac isn't set up yet. Ask an agent to open setup, then try again."


class KeyFaultCase(KeyCase, FaultCase):
    def ask(self, action: str) -> tuple:
        """The page asks to enroll or to sign a fresh challenge; the owner confirms; the page's answer."""
        body = {"action": action, **({"text": self.challenge()} if action == "sign" else {})}
        command = self.post(body)
        self.confirm()
        return self.answer(command)

    def go_home(self):
        self.show(f"https://{self.settings.home_host}/", self.home_title)


class NoKeyring(KeyFaultCase):
    with_keyring = False

    def test_without_a_keyring_the_key_is_refused_and_the_app_runs_on(self):
        self.show_bare_domain_page()
        for action, refusal in (("enroll", COULD_NOT_MAKE), ("sign", NOT_SET_UP)):
            with self.subTest(action):
                self.assertEqual(self.ask(action), (None, refusal))
        self.go_home()
        self.assert_still_polls("Without a keyring")


class LockedKeyring(KeyFaultCase):
    def test_a_locked_keyring_refuses_the_key_keeps_it_and_signs_with_it_once_unlocked(self):
        self.show_bare_domain_page()
        enrolled, error = self.ask("enroll")
        self.assertIsNone(error)
        self.keyring.lock()
        for action, refusal in (("sign", NOT_SET_UP), ("enroll", COULD_NOT_MAKE)):
            with self.subTest(action):
                self.assertEqual(self.ask(action), (None, refusal))
        # Unlocked again, the same key signs.
        self.keyring.unlock()
        signed, error = self.ask("sign")
        self.assertIsNone(error)
        self.assertEqual(signed["public"], enrolled["public"], "the kept key was replaced")
        self.go_home()
        self.assert_still_polls("After the locked keyring")
