#!/usr/bin/python3
"""Recording stand-ins for the desktop's D-Bus services, run on the test's private session bus.

Owns org.freedesktop.Notifications, org.gnome.SessionManager, org.freedesktop.FileManager1 and the
settings of org.freedesktop.portal.Desktop (the colour scheme a test sets),
listens for com.canonical.Unity.LauncherEntry Update signals, and records every call. Tests read
the records and make the notification server click or close a notification through the control
name org.brindlow.Test.Fakes (only the owner of the notifications name may emit those signals), or
hang: SetNotificationServer("silent") takes every call and answers none. The server never says a
notification closed unless a test closes it.
"""

import argparse
import itertools
import json
import signal
import sys
import time

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

NOTIFICATIONS = """<node><interface name="org.freedesktop.Notifications">
 <method name="Notify"><arg type="s" direction="in"/><arg type="u" direction="in"/>
  <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="s" direction="in"/>
  <arg type="as" direction="in"/><arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
  <arg type="u" direction="out"/></method>
 <method name="CloseNotification"><arg type="u" direction="in"/></method>
 <method name="GetCapabilities"><arg type="as" direction="out"/></method>
 <method name="GetServerInformation"><arg type="s" direction="out"/><arg type="s" direction="out"/>
  <arg type="s" direction="out"/><arg type="s" direction="out"/></method>
 <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
 <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
 <signal name="ActivationToken"><arg type="u"/><arg type="s"/></signal>
</interface></node>"""

SESSION_MANAGER = """<node><interface name="org.gnome.SessionManager">
 <method name="Inhibit"><arg type="s" direction="in"/><arg type="u" direction="in"/>
  <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="u" direction="out"/></method>
 <method name="Uninhibit"><arg type="u" direction="in"/></method>
 <method name="IsInhibited"><arg type="u" direction="in"/><arg type="b" direction="out"/></method>
 <method name="RegisterClient"><arg type="s" direction="in"/><arg type="s" direction="in"/>
  <arg type="o" direction="out"/></method>
 <method name="UnregisterClient"><arg type="o" direction="in"/></method>
</interface></node>"""

SESSION_CLIENT = """<node><interface name="org.gnome.SessionManager.ClientPrivate">
 <method name="EndSessionResponse"><arg type="b" direction="in"/><arg type="s" direction="in"/></method>
 <signal name="Stop"/><signal name="QueryEndSession"><arg type="u"/></signal>
 <signal name="EndSession"><arg type="u"/></signal><signal name="CancelEndSession"/>
</interface></node>"""

FILE_MANAGER = """<node><interface name="org.freedesktop.FileManager1">
 <method name="ShowItems"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
 <method name="ShowFolders"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
 <method name="ShowItemProperties"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
</interface></node>"""

PORTAL_SETTINGS = """<node><interface name="org.freedesktop.portal.Settings">
 <method name="ReadAll"><arg type="as" direction="in"/><arg type="a{sa{sv}}" direction="out"/></method>
 <method name="Read"><arg type="s" direction="in"/><arg type="s" direction="in"/>
  <arg type="v" direction="out"/></method>
 <method name="ReadOne"><arg type="s" direction="in"/><arg type="s" direction="in"/>
  <arg type="v" direction="out"/></method>
 <signal name="SettingChanged"><arg type="s"/><arg type="s"/><arg type="v"/></signal>
 <property name="version" type="u" access="read"/>
</interface></node>"""

CONTROL = """<node><interface name="org.brindlow.Test.Fakes">
 <method name="Records"><arg type="s" direction="out"/></method>
 <method name="Reset"/>
 <method name="InvokeAction"><arg type="u" direction="in"/><arg type="s" direction="in"/></method>
 <method name="InvokeActionWithToken"><arg type="u" direction="in"/><arg type="s" direction="in"/>
  <arg type="s" direction="in"/></method>
 <method name="SetColourScheme"><arg type="u" direction="in"/></method>
 <method name="CloseNotification"><arg type="u" direction="in"/><arg type="u" direction="in"/></method>
 <method name="SetCapabilities"><arg type="as" direction="in"/></method>
 <method name="SetNotificationServer"><arg type="s" direction="in"/></method>
</interface></node>"""

DEFAULT_CAPABILITIES = ["actions", "body", "persistence", "sound"]


def plain(value):
    """A D-Bus value as JSON can hold it (byte arrays become their length)."""
    if isinstance(value, (bytes, bytearray)):
        return {"bytes": len(value)}
    if isinstance(value, dict):
        return {str(k): plain(v) for k, v in value.items()}
    if isinstance(value, (list, tuple)):
        return [plain(v) for v in value]
    return value


class Fakes:
    def __init__(self, record_file, services):
        self.record_file = record_file
        self.services = services
        self.records = []
        self.ids = itertools.count(1)
        self.cookies = itertools.count(1)
        self.clients = itertools.count(1)
        self.capabilities = list(DEFAULT_CAPABILITIES)
        self.colour_scheme = 0  # the portal's org.freedesktop.appearance color-scheme: no preference
        # "answers", or "silent": a hung notification server that takes every call and answers none.
        self.notification_server = "answers"
        self.unanswered = []  # kept, so that GDBus sends no error reply for them either
        self.connection = None

    def record(self, kind, sender, **fields):
        entry = {"kind": kind, "sender": sender, "time": time.time(), **fields}
        self.records.append(entry)
        if self.record_file:
            with open(self.record_file, "a") as out:
                out.write(json.dumps(entry) + "\n")

    def export(self, connection, path, xml, handler, get_property=None):
        info = Gio.DBusNodeInfo.new_for_xml(xml).interfaces[0]
        connection.register_object(path, info, handler, get_property, None)

    def on_bus(self, connection, name):
        self.connection = connection
        if "notifications" in self.services:
            self.export(connection, "/org/freedesktop/Notifications", NOTIFICATIONS, self.notifications)
        if "session-manager" in self.services:
            self.export(connection, "/org/gnome/SessionManager", SESSION_MANAGER, self.session_manager)
        if "file-manager" in self.services:
            self.export(connection, "/org/freedesktop/FileManager1", FILE_MANAGER, self.file_manager)
        if "portal" in self.services:
            self.export(connection, "/org/freedesktop/portal/desktop", PORTAL_SETTINGS, self.portal_settings,
                        lambda *_: GLib.Variant("u", 2))
        self.export(connection, "/org/brindlow/Test/Fakes", CONTROL, self.control)
        connection.signal_subscribe(None, "com.canonical.Unity.LauncherEntry", "Update", None, None,
                                    Gio.DBusSignalFlags.NONE, self.on_badge)

    def notifications(self, connection, sender, path, interface, method, params, invocation):
        args = params.unpack()
        if self.notification_server == "silent":
            self.record("unanswered", sender, method=method)
            self.unanswered.append(invocation)
            if method == "Notify":
                self.record("notify", sender, id=0, app_name=args[0], replaces_id=args[1], summary=args[3],
                            body=args[4], unanswered=True)
            return
        if method == "Notify":
            app, replaces, icon, summary, body, actions, hints, expire = args
            nid = replaces if replaces else next(self.ids)
            self.record("notify", sender, id=nid, app_name=app, replaces_id=replaces, app_icon=icon,
                        summary=summary, body=body, actions=list(actions), hints=plain(hints),
                        expire_timeout=expire)
            invocation.return_value(GLib.Variant("(u)", (nid,)))
        elif method == "CloseNotification":
            self.record("close-notification", sender, id=args[0])
            self.emit_closed(args[0], 3)
            invocation.return_value(None)
        elif method == "GetCapabilities":
            self.record("get-capabilities", sender)
            invocation.return_value(GLib.Variant("(as)", (self.capabilities,)))
        elif method == "GetServerInformation":
            invocation.return_value(GLib.Variant("(ssss)", ("Brindlow test notifications", "brindlow", "1", "1.2")))

    def emit_closed(self, nid, reason):
        self.connection.emit_signal(None, "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                    "NotificationClosed", GLib.Variant("(uu)", (nid, reason)))

    def portal_settings(self, connection, sender, path, interface, method, params, invocation):
        args = params.unpack()
        scheme = GLib.Variant("u", self.colour_scheme)
        if method == "ReadAll":
            wanted = args[0]
            found = "org.freedesktop.appearance" in wanted or not wanted or "" in wanted
            table = {"org.freedesktop.appearance": {"color-scheme": scheme}} if found else {}
            invocation.return_value(GLib.Variant("(a{sa{sv}})", (table,)))
            return
        if args != ("org.freedesktop.appearance", "color-scheme"):
            invocation.return_dbus_error("org.freedesktop.portal.Error.NotFound", "Requested setting not found")
            return
        self.record("portal-read", sender, method=method)
        # Read boxes the value once more than ReadOne, as the real portal does.
        invocation.return_value(GLib.Variant("(v)", (GLib.Variant("v", scheme) if method == "Read" else scheme,)))

    def session_manager(self, connection, sender, path, interface, method, params, invocation):
        args = params.unpack()
        if method == "Inhibit":
            cookie = next(self.cookies)
            self.record("inhibit", sender, cookie=cookie, app_id=args[0], toplevel=args[1], reason=args[2],
                        flags=args[3])
            invocation.return_value(GLib.Variant("(u)", (cookie,)))
        elif method == "Uninhibit":
            self.record("uninhibit", sender, cookie=args[0])
            invocation.return_value(None)
        elif method == "IsInhibited":
            invocation.return_value(GLib.Variant("(b)", (self.inhibited(args[0]),)))
        elif method == "RegisterClient":
            client = f"/org/gnome/SessionManager/Client{next(self.clients)}"
            self.export(connection, client, SESSION_CLIENT, self.session_client)
            self.record("register-client", sender, app_id=args[0], client=client)
            invocation.return_value(GLib.Variant("(o)", (client,)))
        elif method == "UnregisterClient":
            self.record("unregister-client", sender, client=args[0])
            invocation.return_value(None)

    def inhibited(self, flags):
        held = {}
        for r in self.records:
            if r["kind"] == "inhibit":
                held[r["cookie"]] = r["flags"]
            elif r["kind"] == "uninhibit":
                held.pop(r["cookie"], None)
        return any(f & flags for f in held.values())

    def session_client(self, connection, sender, path, interface, method, params, invocation):
        self.record("end-session-response", sender, client=path, args=plain(params.unpack()))
        invocation.return_value(None)

    def file_manager(self, connection, sender, path, interface, method, params, invocation):
        uris, startup = params.unpack()
        self.record("file-manager", sender, method=method, uris=list(uris), startup_id=startup)
        invocation.return_value(None)

    def on_badge(self, connection, sender, path, interface, signal_name, params):
        app_uri, properties = params.unpack()
        self.record("badge", sender, path=path, app_uri=app_uri, properties=plain(properties))

    def control(self, connection, sender, path, interface, method, params, invocation):
        args = params.unpack()
        if method == "Records":
            invocation.return_value(GLib.Variant("(s)", (json.dumps(self.records),)))
            return
        if method == "Reset":
            self.records.clear()
            self.capabilities = list(DEFAULT_CAPABILITIES)
            self.colour_scheme = 0
            self.notification_server = "answers"
        elif method == "InvokeAction":
            self.record("invoked", sender, id=args[0], action=args[1])
            connection.emit_signal(None, "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                   "ActionInvoked", GLib.Variant("(us)", args))
        elif method == "InvokeActionWithToken":
            # As a server of version 1.2 does: the activation token first, then the action.
            self.record("invoked", sender, id=args[0], action=args[1], token=args[2])
            connection.emit_signal(None, "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                   "ActivationToken", GLib.Variant("(us)", (args[0], args[2])))
            connection.emit_signal(None, "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                   "ActionInvoked", GLib.Variant("(us)", args[:2]))
        elif method == "SetColourScheme":
            self.colour_scheme = args[0]
            connection.emit_signal(None, "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings",
                                   "SettingChanged", GLib.Variant("(ssv)", ("org.freedesktop.appearance", "color-scheme",
                                                                            GLib.Variant("u", args[0]))))
        elif method == "CloseNotification":
            self.record("closed", sender, id=args[0], reason=args[1])
            self.emit_closed(args[0], args[1])
        elif method == "SetCapabilities":
            self.capabilities = list(args[0])
        elif method == "SetNotificationServer":
            self.notification_server = args[0]
        invocation.return_value(None)


NAMES = {"notifications": "org.freedesktop.Notifications", "session-manager": "org.gnome.SessionManager",
         "file-manager": "org.freedesktop.FileManager1", "portal": "org.freedesktop.portal.Desktop"}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--records", help="also append every record to this JSON-lines file")
    parser.add_argument("--without", action="append", default=[], choices=sorted(NAMES),
                        help="leave this service unowned (repeatable)")
    args = parser.parse_args()
    services = [s for s in NAMES if s not in args.without]
    fakes = Fakes(args.records, services)
    loop = GLib.MainLoop()
    connection = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    fakes.on_bus(connection, None)
    # The control name is taken last: once it is owned, every other name is too.
    for service in services:
        Gio.bus_own_name_on_connection(connection, NAMES[service], Gio.BusNameOwnerFlags.NONE, None, None)
    Gio.bus_own_name_on_connection(connection, "org.brindlow.Test.Fakes", Gio.BusNameOwnerFlags.NONE,
                                   None, lambda *_: loop.quit())
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGINT, loop.quit)
    loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
