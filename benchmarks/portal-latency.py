#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Has the stand-in portal send GlobalShortcuts.Activated for shortcut ID and times each one from
the request until the bound command has created FILE; prints one latency in microseconds a line.
Runs on the session bus of tests/wayland/with-weston --portal, with Quorvane running there.
    portal-latency.py PRESSES ID FILE
An activation whose file does not appear within 2 s counts as lost (reported on stderr)."""
import sys

import dbus

import filelatency

presses, shortcut, target = int(sys.argv[1]), sys.argv[2], sys.argv[3]
control = dbus.Interface(
    dbus.SessionBus().get_object("org.quorvane.test.StandinPortal",
                                 "/org/quorvane/test/StandinPortal"),
    "org.quorvane.test.StandinPortal")


def activate():
    if control.Activate(shortcut) == 0:
        sys.exit("portal-latency: no bound session holds " + shortcut)


filelatency.measure("portal-latency", presses, target, activate,
                    lambda: control.Deactivate(shortcut))
