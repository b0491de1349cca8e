"""The shell moves the web app and tells it things: menu commands route inside the page with the
"brindlow:go" message instead of loading a page, and "Copy email ID" copies the id the page reported
and raises email-id-copied in the page and its own frames, never for an id from a foreign frame."""

from harness import x11
from harness.case import E2ECase
from harness.wait import holds_for, wait_for

OUTSIDE = "outside.example.test"


class PageRouting(E2ECase):
    def test_menu_commands_route_inside_the_page(self):
        window = self.start_app()
        cases = [("New Email", "ctrl+n", "/mail/#/new"), ("Settings", "ctrl+comma", "/mail/#/settings")]
        for name, combo, place in cases:
            with self.subTest(name):
                mark = self.standin.mark()
                x11.keys(window, combo)
                routed = wait_for(lambda: self.standin.reports("go", since=mark), 30, f"the page routed to {place}")
                self.assertEqual(routed[0]["routed"], place)
        self.assertEqual(len(self.home_requests()), 1, "the page was loaded again instead of routed")


class EmailUnderPointer(E2ECase):
    """The context menu opens at the pointer (no window manager under Xvfb), its first item just
    below and right of it: ours when offered, otherwise the engine's own "Back"."""

    def setUp(self):
        super().setUp()
        self.standin.enable_commands()
        self.window = self.start_app()
        self.standin.command("click", selector="#company-acme")
        self.app.wait_title("Acme · Brindlow")
        wait_for(lambda: self.standin.requests(host=OUTSIDE, path="/frame"), 30, "the foreign frame to load")

    def choose_first_context_item(self):
        size = x11.geometry(self.window)
        x, y = size["width"] // 2, size["height"] // 2
        shown = set(self.app.visible_windows())
        x11.click(self.window, x, y, button=3)
        menu = wait_for(lambda: next(iter(set(self.app.visible_windows()) - shown), None), 10, "the context menu")
        x11.painted_screenshot(self.artifacts / "menu.png", window=menu)  # a menu is mapped before it is painted
        x11.click(self.window, x + 60, y + 21)

    def test_copy_email_id_copies_the_company_pages_id_and_tells_its_frames(self):
        self.standin.command_result(self.standin.command("post", name="emailFrame", body="12345"))
        mark = self.standin.mark()
        self.choose_first_context_item()
        copied = wait_for(lambda: len(self.standin.reports("email-id-copied", since=mark)) >= 2 and
                          self.standin.reports("email-id-copied", since=mark), 10, "the page and its own frame told")
        company = f"acme.{self.settings.app_domain}"
        self.assertEqual(sorted((r["host"], r["role"]) for r in copied), [(company, "frame"), (company, "page")])

    def test_no_copy_for_an_id_from_a_foreign_frame(self):
        self.standin.command_result(self.standin.command("post", where="frame", host=OUTSIDE, name="emailFrame",
                                                         body="666"))
        mark = self.standin.mark()
        self.choose_first_context_item()
        self.assertTrue(holds_for(lambda: not self.standin.reports("email-id-copied", since=mark), 3),
                        "a foreign frame's email id was offered for copying")
