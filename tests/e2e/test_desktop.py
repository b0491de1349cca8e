"""The harness's desktop on its own: the recording D-Bus services, the fake default browser and the
X helpers, each driven by ordinary clients (notify-send, gdbus, xdg-open, gio, a GTK 4 window).
Needs no app binary."""

import subprocess
import threading
from pathlib import Path

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

from harness import x11  # noqa: E402
from harness.app import App  # noqa: E402
from harness.case import E2ECase  # noqa: E402
from harness.settings import PYTHON  # noqa: E402
from harness.wait import wait_for  # noqa: E402

PROBE = Path(__file__).resolve().parent / "harness" / "probe_window.py"


def gdbus(*args: str) -> str:
    return subprocess.run(["gdbus", *args], capture_output=True, text=True, check=True).stdout


class RecordingNotifications(E2ECase):
    needs_app = False

    def test_notify_is_recorded_with_its_hints_and_replacement_keeps_the_id(self):
        subprocess.run(["notify-send", "-a", "Brindlow", "-h", "string:desktop-entry:com.example.Brindlow",
                        "-h", "string:sound-name:message-new-email", "New email", "Hello there"], check=True)
        first = wait_for(self.desktop.notifications, 5, "the first notification")[0]
        self.assertEqual((first["summary"], first["body"], first["app_name"]), ("New email", "Hello there", "Brindlow"))
        self.assertEqual(first["hints"]["desktop-entry"], "com.example.Brindlow")
        bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        replaced = bus.call_sync("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                 "org.freedesktop.Notifications", "Notify",
                                 GLib.Variant("(susssasa{sv}i)", ("Brindlow", first["id"], "", "Again", "",
                                                                   ["default", "Open"], {}, -1)),
                                 None, Gio.DBusCallFlags.NONE, 5000, None).unpack()
        self.assertEqual(replaced, (first["id"],))
        self.assertEqual(self.desktop.notifications()[1]["actions"], ["default", "Open"])

    def test_clicks_and_closes_come_from_the_owner_of_the_notifications_name(self):
        bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        owner = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                              "GetNameOwner", GLib.Variant("(s)", ("org.freedesktop.Notifications",)),
                              None, Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
        heard = []
        for member in ("ActionInvoked", "NotificationClosed"):
            bus.signal_subscribe(owner, "org.freedesktop.Notifications", member, "/org/freedesktop/Notifications",
                                 None, Gio.DBusSignalFlags.NONE,
                                 lambda _c, sender, _p, _i, name, params: heard.append((sender, name, params.unpack())))
        self.desktop.click(7)
        self.desktop.close(7, 2)
        context = GLib.MainContext.default()
        wait_for(lambda: context.iteration(False) or len(heard) == 2, 5, "both signals")
        self.assertEqual(heard, [(owner, "ActionInvoked", (7, "default")), (owner, "NotificationClosed", (7, 2))])

    def test_capabilities_can_be_changed_by_the_test(self):
        self.desktop.set_capabilities(["body"])
        answer = gdbus("call", "--session", "--dest", "org.freedesktop.Notifications", "--object-path",
                       "/org/freedesktop/Notifications", "--method", "org.freedesktop.Notifications.GetCapabilities")
        self.assertEqual(answer.strip(), "(['body'],)")


class RecordingSessionServices(E2ECase):
    needs_app = False

    def test_badge_updates_are_recorded(self):
        gdbus("emit", "--session", "--object-path", "/com/example/Brindlow", "--signal",
              "com.canonical.Unity.LauncherEntry.Update", "application://com.example.Brindlow.desktop",
              "{'count': <int64 4>, 'count-visible': <true>}")
        badge = wait_for(self.desktop.badges, 5, "the badge update")[0]
        self.assertEqual(badge["app_uri"], "application://com.example.Brindlow.desktop")
        self.assertEqual(badge["properties"], {"count": 4, "count-visible": True})

    def test_file_manager_records_the_items_shown(self):
        gdbus("call", "--session", "--dest", "org.freedesktop.FileManager1", "--object-path",
              "/org/freedesktop/FileManager1", "--method", "org.freedesktop.FileManager1.ShowItems",
              "['file:///tmp/quote.pdf']", "")
        self.assertEqual(self.desktop.shown_items()[0]["uris"], ["file:///tmp/quote.pdf"])

    def test_gtk_keep_awake_reaches_the_session_manager(self):
        probe = App(PYTHON, self.artifacts)
        probe.start(str(PROBE), "Keep awake probe")
        self.addCleanup(probe.stop)
        window = probe.wait_title("Keep awake probe")
        x11.keys(window, "ctrl+i")
        inhibit = wait_for(self.desktop.inhibitions, 10, "the inhibition")[0]
        self.assertEqual((inhibit["kind"], inhibit["reason"], inhibit["flags"] & 12), ("inhibit", "probe call", 12))
        x11.keys(window, "ctrl+u")
        released = wait_for(lambda: self.desktop.inhibitions()[1:], 10, "the release")[0]
        self.assertEqual((released["kind"], released["cookie"]), ("uninhibit", inhibit["cookie"]))


class FakeDefaultBrowser(E2ECase):
    needs_app = False

    def test_addresses_opened_the_usual_ways_reach_the_fake(self):
        cases = [
            ("xdg-open https", ["xdg-open"], "https://outside.example.test/"),
            ("xdg-open mailto", ["xdg-open"], "mailto:sam@porter.example.test"),
            ("gio open http", ["gio", "open"], "http://outside.example.test/page?x=1"),
        ]
        for name, command, address in cases:
            with self.subTest(name):
                subprocess.run([*command, address], check=True, timeout=20)
                wait_for(lambda: address in self.browser.addresses(), 10, f"{address} in the fake browser")

    def test_default_browser_is_the_fake(self):
        scheme = Gio.AppInfo.get_default_for_uri_scheme("https")
        self.assertEqual(scheme.get_id(), "brindlow-e2e-browser.desktop")
        self.assertEqual(scheme.get_display_name(), "Recording Browser")


class XHelpers(E2ECase):
    needs_app = False

    def test_window_found_by_pid_titled_hidden_shown_and_quit_by_keys(self):
        probe = App(PYTHON, self.artifacts)
        probe.start(str(PROBE), "Probe window")
        self.addCleanup(probe.stop)
        window = probe.wait_title("Probe window")
        x11.painted_screenshot(self.artifacts / "probe.png")
        x11.keys(window, "ctrl+w")
        wait_for(lambda: not probe.visible_windows(), 10, "the window to hide")
        self.assertTrue(probe.running())
        self.assertEqual(probe.again(str(PROBE)), 0)
        self.assertEqual(probe.wait_title("Probe window", 30), window)
        x11.keys(window, "ctrl+q")
        self.assertEqual(probe.wait_exit(10), 0)
        self.assertEqual(probe.leftovers(), [])

    def test_the_display_takes_clients_that_connect_as_the_last_other_one_leaves(self):
        # The app often connects while an xdotool call or a screenshot ends. An X server that resets when
        # its last client leaves turns such a client away now and then ("cannot open display").
        def connect_often(turned_away: list):
            for _ in range(300):
                done = subprocess.run(["xdotool", "getdisplaygeometry"], capture_output=True, text=True)
                if done.returncode != 0:
                    turned_away.append(done.stderr.strip())
        turned_away = []
        clients = [threading.Thread(target=connect_often, args=(turned_away,)) for _ in range(2)]
        for client in clients:
            client.start()
        for client in clients:
            client.join()
        self.assertEqual(len(turned_away), 0, f"{len(turned_away)} of 600 clients turned away: {turned_away[:1]}")
