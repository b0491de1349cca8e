"""The shell on the desktop, on the real binary: the menu bar is in the window on a desktop that shows
no menu of its own, opens from the keyboard and its items work; "Hide Brindlow" hides the app's
windows; server texts in notifications show as written on servers that read markup; the window a
notification click or a second start brings forward carries the token that lets it come to the front;
the window's X11 class is the one the desktop entry names, so docks group it with its launcher."""

import subprocess
from pathlib import Path

from harness import x11
from harness.case import E2ECase
from harness.polling import PollingCase
from harness.wait import wait_for

MARKED_UP = {"who": "Sam <sam@porter.example.test>", "subject": "<b>Offer</b> & more",
             "snippet": "Prices < 5 & falling"}


def startup_id(window: int) -> str:
    """The window's _NET_STARTUP_ID, which GTK sets from the startup id (the token) it presents with."""
    said = subprocess.run(["xprop", "-id", str(window), "_NET_STARTUP_ID"], capture_output=True, text=True).stdout
    _, found, value = said.partition(" = ")
    return value.strip().strip('"') if found else ""


def wm_class(window: int) -> list:
    """The window's WM_CLASS: its instance and class names."""
    said = subprocess.run(["xprop", "-id", str(window), "WM_CLASS"], capture_output=True, text=True).stdout
    _, found, value = said.partition(" = ")
    return [name.strip().strip('"') for name in value.split(",")] if found else []


def desktop_entry_key(key: str) -> str:
    """A key of the desktop entry the install rules write, as its template gives it."""
    template = Path(__file__).resolve().parents[2] / "data" / "brindlow.desktop.in"
    values = dict(line.split("=", 1) for line in template.read_text().splitlines() if "=" in line)
    return values[key]


class Grouping(E2ECase):
    def test_the_window_class_is_the_one_the_desktop_entry_names(self):
        window = self.start_app()
        self.assertEqual(desktop_entry_key("StartupWMClass"), "@APP_ID@")
        self.assertEqual(wm_class(window), [self.settings.app_id, self.settings.app_id])


class MenuInTheWindow(E2ECase):
    def setUp(self):
        super().setUp()
        self.window = self.start_app()

    def test_the_menu_opens_from_the_keyboard_and_lists_its_items(self):
        before = x11.painted_screenshot(self.artifacts / "closed.png")
        for menu, name in ((0, "brindlow-menu"), (2, "edit-menu"), (4, "window-menu")):
            x11.open_menu(self.window, self.app.pid, menu)
            self.screenshot(name)
            x11.keys(self.window, "Escape", "Escape")
        self.assertGreater(x11.colour_spread(before), 0.01)

        # File is the second menu; its second item is Open in Browser, which hands over the home page. A
        # menu opened from the keyboard has its first item selected.
        x11.open_menu(self.window, self.app.pid, 1)
        x11.keys(self.window, "Down")
        self.screenshot("file-menu")
        x11.keys(self.window, "Return")
        wait_for(lambda: self.settings.site in self.browser.addresses(), 20, "the home page in the browser")

    def test_hide_brindlow_hides_the_window_and_activating_the_app_shows_it(self):
        x11.keys(self.window, "ctrl+h")
        wait_for(lambda: not self.app.visible_windows(), 10, "the window to hide")
        self.assertTrue(self.app.running())
        self.assertEqual(self.app.again(), 0)
        self.assertEqual(self.app.wait_title(self.home_title, 30), self.window)


class NotificationTexts(PollingCase):
    def notify_marked_up_mail(self) -> dict:
        window = self.start_app()
        self.hide_window(window)
        self.wait_primed()
        self.add(mail=[MARKED_UP])
        return self.wait_notifications(1)[0]

    def test_a_server_that_reads_markup_gets_the_texts_escaped(self):
        self.desktop.set_capabilities(["actions", "body", "body-markup", "persistence", "sound"])
        note = self.notify_marked_up_mail()
        self.assertEqual(note["body"], "&lt;b&gt;Offer&lt;/b&gt; &amp; more\nPrices &lt; 5 &amp; falling")
        self.assertEqual(note["summary"], "Sam <sam@porter.example.test>")

    def test_a_plain_text_server_gets_them_as_written(self):
        note = self.notify_marked_up_mail()
        self.assertEqual(note["body"], "<b>Offer</b> & more\nPrices < 5 & falling")


class ComingToTheFront(PollingCase):
    def test_a_notification_click_presents_the_window_with_the_servers_token(self):
        window = self.start_app()
        self.hide_window(window)
        self.wait_primed()
        self.add(mail=[{"who": "Ada Lovelace", "subject": "Quote for April", "snippet": "See the figures."}])
        note = self.wait_notifications(1)[0]
        self.desktop.click(note["id"], token="notification-token-7")
        self.app.wait_title(self.home_title, 20)
        self.assertEqual(startup_id(window), "notification-token-7")

    def test_a_second_start_presents_the_window_with_its_startup_id(self):
        window = self.start_app()
        self.hide_window(window)
        self.assertEqual(self.app.again(env={"DESKTOP_STARTUP_ID": "launcher-token-3"}), 0)
        self.app.wait_title(self.home_title, 30)
        self.assertEqual(startup_id(window), "launcher-token-3")
