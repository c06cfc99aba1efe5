#!/usr/bin/python3
"""Stands in for the desktop's notification service on the session bus.

  notification_service.py RECORD
      owns org.freedesktop.Notifications, appends each Notify call to RECORD as one JSON
      line and prints "ready" once the name is owned; SIGUSR1 invokes the "default" action
      of the last notification, as a click on it does
"""
import json
import signal
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"


class Notifications(dbus.service.Object):
    def __init__(self, bus, record):
        super().__init__(bus, PATH)
        self.record = record
        self.next_id = 1
        self.last_id = 0

    @dbus.service.method(NAME, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints, timeout):
        if replaces_id:
            self.last_id = int(replaces_id)
        else:
            self.last_id = self.next_id
            self.next_id += 1
        with open(self.record, "a", encoding="utf-8") as record:
            record.write(json.dumps({
                "id": self.last_id,
                "app_name": str(app_name),
                "replaces_id": int(replaces_id),
                "summary": str(summary),
                "body": str(body),
                "actions": [str(action) for action in actions],
            }) + "\n")
        return dbus.UInt32(self.last_id)

    @dbus.service.method(NAME, out_signature="as")
    def GetCapabilities(self):
        return ["body", "actions"]

    @dbus.service.method(NAME, out_signature="ssss")
    def GetServerInformation(self):
        return ["stand-in", "tests", "1", "1.2"]

    @dbus.service.method(NAME, in_signature="u")
    def CloseNotification(self, notification_id):
        self.NotificationClosed(notification_id, dbus.UInt32(3))

    @dbus.service.signal(NAME, signature="uu")
    def NotificationClosed(self, notification_id, reason):
        pass

    @dbus.service.signal(NAME, signature="us")
    def ActionInvoked(self, notification_id, action_key):
        pass

    def click(self):
        if self.last_id:
            self.ActionInvoked(dbus.UInt32(self.last_id), "default")
        return GLib.SOURCE_CONTINUE


LOOP = GLib.MainLoop()


def quit_loop():
    LOOP.quit()
    return GLib.SOURCE_REMOVE


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    service = Notifications(bus, sys.argv[1])
    if bus.request_name(NAME, dbus.bus.NAME_FLAG_DO_NOT_QUEUE) != \
            dbus.bus.REQUEST_NAME_REPLY_PRIMARY_OWNER:
        return 1
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR1, service.click)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, quit_loop)
    print("ready", flush=True)
    LOOP.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
