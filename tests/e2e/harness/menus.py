"""The menu bar and the actions the application exports on the session bus (org.gtk.Menus,
org.gtk.Actions), read and used as a desktop shell does."""

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

from .wait import wait_for  # noqa: E402


class ExportedMenu:
    def __init__(self, app_id: str):
        self.app_id = app_id
        self.path = "/" + app_id.replace(".", "/").replace("-", "_")
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)

    def action_for(self, label: str, timeout: float = 30) -> str:
        """The name of the application action behind the menu item with this label."""
        def find():
            groups, seen = [0], set()
            while groups:
                group = groups.pop()
                seen.add(group)
                reply = self.bus.call_sync(self.app_id, self.path + "/menus/menubar", "org.gtk.Menus", "Start",
                                           GLib.Variant("(au)", ([group],)), None, Gio.DBusCallFlags.NONE, 5000, None)
                for _, _, items in reply.unpack()[0]:
                    for item in items:
                        if item.get("label") == label:
                            return item["action"].split(".", 1)[1]
                        for link in (":section", ":submenu"):
                            if link in item and item[link][0] not in seen:
                                groups.append(item[link][0])
            return None
        return wait_for(find, timeout, f"the menu item {label!r} in the exported menu")

    def enabled(self, action: str) -> bool:
        reply = self.bus.call_sync(self.app_id, self.path, "org.gtk.Actions", "Describe",
                                   GLib.Variant("(s)", (action,)), None, Gio.DBusCallFlags.NONE, 5000, None)
        return reply.unpack()[0][0]

    def activate(self, action: str):
        self.bus.call_sync(self.app_id, self.path, "org.gtk.Actions", "Activate",
                           GLib.Variant("(sava{sv})", (action, [], {})), None, Gio.DBusCallFlags.NONE, 5000, None)
