#!/usr/bin/python3
"""Stands in for a desktop service that hangs: it owns a name on the session bus and never
answers a call made to it.

  hung_service.py NAME
      prints "ready" once NAME is owned; calls wait unanswered until the process ends, when the
      bus answers each of them with an error
"""
import signal
import sys

import dbus


def main():
    bus = dbus.SessionBus()
    if bus.request_name(sys.argv[1], dbus.bus.NAME_FLAG_DO_NOT_QUEUE) != \
            dbus.bus.REQUEST_NAME_REPLY_PRIMARY_OWNER:
        return 1
    print("ready", flush=True)
    # No main loop: nothing reads the calls.
    while True:
        signal.pause()


if __name__ == "__main__":
    sys.exit(main())
