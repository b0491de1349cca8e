#!/usr/bin/python3
"""Prints the text on the X clipboard (nothing when it holds none), read as a GTK 4 client."""

import sys

import gi

gi.require_version("Gdk", "4.0")
gi.require_version("Gtk", "4.0")
from gi.repository import GLib, Gtk  # noqa: E402, F401  (Gtk opens the display)


def main() -> int:
    Gtk.init()
    from gi.repository import Gdk
    clipboard = Gdk.Display.get_default().get_clipboard()
    loop = GLib.MainLoop()
    found = []

    def done(source, result):
        try:
            found.append(source.read_text_finish(result) or "")
        except GLib.Error:
            found.append("")
        loop.quit()

    clipboard.read_text_async(None, done)
    GLib.timeout_add_seconds(10, loop.quit)
    loop.run()
    sys.stdout.write(found[0] if found else "")
    return 0


if __name__ == "__main__":
    sys.exit(main())
