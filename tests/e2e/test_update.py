"""The update check: a manifest on the maker's site that offers a newer build shows the menu item
and posts one notification per new build, remembered across restarts; a click on it (or the menu
item) opens the installer address in the default browser. A manifest with the same or an older
build, or one that is missing, malformed or far too large, changes nothing."""

from pathlib import Path
from urllib.parse import urlsplit

from harness.case import E2ECase
from harness.menus import ExportedMenu
from harness.wait import holds_for, wait_for

TITLE = "A new version of Brindlow is ready"
BODY = ("Click to download it. Open the downloaded package to install it with your software installer, "
        "then quit Brindlow and start it again.")
ITEM = "Update Brindlow…"


class UpdateCase(E2ECase):
    def setUp(self):
        super().setUp()
        if len(self.settings.build_number) != 12:
            self.fail("the test build has no build number (BRINDLOW_BUILD_NUMBER)")
        # Each test starts from a user who was never told of a build.
        (Path(self.settings.temp) / "home" / ".config" / "brindlow" / "defaults.ini").unlink(missing_ok=True)

    def build(self, step: int) -> str:
        return f"{int(self.settings.build_number) + step:012d}"

    def manifest(self, **answer):
        self.standin.control("POST", "/manifest", answer)

    def checked(self, since: int = 0) -> dict:
        """The manifest request, once the app made it."""
        path = urlsplit(self.settings.newest_mac).path
        return wait_for(lambda: self.standin.requests(since, host=self.maker_host, path=path), 60,
                        "the manifest request")[0]

    @property
    def maker_host(self) -> str:
        return self.settings.maker.split("/")[2]

    def told(self) -> list:
        return [n for n in self.desktop.notifications() if n["summary"] == TITLE]

    # ---- the menu item, as the application exports it on the session bus
    def item_action(self) -> str:
        return ExportedMenu(self.settings.app_id).action_for(ITEM)

    def item_shown(self) -> bool:
        return ExportedMenu(self.settings.app_id).enabled(self.item_action())

    def choose_item(self):
        ExportedMenu(self.settings.app_id).activate(self.item_action())


class NewerBuild(UpdateCase):
    def test_a_newer_build_is_offered_and_told_once_across_restarts(self):
        newer = self.build(1)
        self.manifest(build=newer)
        self.start_app()
        request = self.checked()
        self.assertEqual(request["cookies"], [])
        self.assertNotIn("cookie", request["headers"])

        told = wait_for(self.told, 30, "the update notification")
        self.assertEqual(len(told), 1)
        self.assertEqual(told[0]["body"], BODY)
        wait_for(self.item_shown, 30, "the update item shown")

        self.desktop.click(told[0]["id"])
        installer = self.settings.mac_download
        wait_for(lambda: installer in self.browser.addresses(), 30, "the installer address in the browser")
        self.choose_item()
        wait_for(lambda: self.browser.addresses().count(installer) == 2, 30, "the item opening the installer")

        self.app.stop()
        self.desktop.reset()
        mark = self.standin.mark()
        self.start_app()
        self.checked(mark)
        wait_for(self.item_shown, 30, "the update item shown again")
        self.assertTrue(holds_for(lambda: not self.told(), 5), "the same build was told twice")


class NothingNewer(UpdateCase):
    def test_manifests_that_offer_nothing_newer_change_nothing(self):
        cases = [("the same build", {"build": self.settings.build_number}),
                 ("an older build", {"build": self.build(-1)}),
                 ("not found", {"build": None}),
                 ("not JSON", {"body": "<html>" + self.build(1) + "</html>"}),
                 ("a number", {"body": '{"build": %d}' % int(self.build(1))}),
                 ("eleven digits", {"build": self.build(1)[1:]}),
                 ("far too large", {"build": self.build(1), "size": 8 * 1024 * 1024})]
        for name, answer in cases:
            with self.subTest(name):
                self.manifest(**answer)
                mark = self.standin.mark()
                self.start_app()
                self.checked(mark)
                self.assertTrue(holds_for(lambda: not self.told(), 3), "an update was told")
                self.assertFalse(self.item_shown())
                self.app.stop()
