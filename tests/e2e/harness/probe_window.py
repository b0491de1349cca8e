#!/usr/bin/python3
"""A small GTK 4 application used to check the harness itself: a single-instance window titled by
its first argument; Ctrl+W hides it, running it again shows it, Ctrl+Q quits with status 0, and
Ctrl+I holds a keep-awake inhibition through GtkApplication (Ctrl+U lets it go)."""

import sys

import gi

gi.require_version("Gtk", "4.0")
from gi.repository import Gio, Gtk  # noqa: E402


def main(argv) -> int:
    title = argv[1] if len(argv) > 1 else "Probe"
    app = Gtk.Application(application_id="org.brindlow.Test.Probe", flags=Gio.ApplicationFlags.DEFAULT_FLAGS)
    held = []

    def action(name, accel, run):
        act = Gio.SimpleAction.new(name, None)
        act.connect("activate", lambda *_: run())
        app.add_action(act)
        app.set_accels_for_action(f"app.{name}", [accel])

    def activate(_):
        window = app.get_active_window()
        if window is None:
            window = Gtk.ApplicationWindow(application=app, title=title)
            window.set_default_size(640, 420)
            window.set_hide_on_close(True)
            window.set_child(Gtk.Label(label=title))
            action("close", "<Control>w", window.close)
            action("quit", "<Control>q", app.quit)
            action("inhibit", "<Control>i", lambda: held.append(
                app.inhibit(window, Gtk.ApplicationInhibitFlags.SUSPEND | Gtk.ApplicationInhibitFlags.IDLE, "probe call")))
            action("uninhibit", "<Control>u", lambda: held and app.uninhibit(held.pop()))
        window.present()

    app.connect("activate", activate)
    return app.run([argv[0]])


if __name__ == "__main__":
    sys.exit(main(sys.argv))
