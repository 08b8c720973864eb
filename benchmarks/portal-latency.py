#!/usr/bin/python3
"""Has the stand-in portal send GlobalShortcuts.Activated for shortcut ID and times each one from
the request until the bound command has created FILE; prints one latency in microseconds a line.
Runs on the session bus of tests/wayland/with-weston --portal, with Quorvane running there.
    portal-latency.py PRESSES ID FILE
An activation whose file does not appear within 2 s counts as lost (reported on stderr)."""
import os
import sys
import time

import dbus

presses, shortcut, target = int(sys.argv[1]), sys.argv[2], sys.argv[3]
control = dbus.Interface(
    dbus.SessionBus().get_object("org.quorvane.test.StandinPortal",
                                 "/org/quorvane/test/StandinPortal"),
    "org.quorvane.test.StandinPortal")

lost = 0
for _ in range(presses):
    try:
        os.unlink(target)
    except FileNotFoundError:
        pass
    start = time.monotonic_ns()
    if control.Activate(shortcut) == 0:
        sys.exit("portal-latency: no bound session holds " + shortcut)
    deadline = start + 2_000_000_000
    while not os.path.exists(target):
        if time.monotonic_ns() > deadline:
            lost += 1
            break
        time.sleep(0.00005)
    else:
        print((time.monotonic_ns() - start) // 1000, flush=True)
    control.Deactivate(shortcut)
    time.sleep(0.01)
if lost:
    print(f"portal-latency: {lost} activations lost", file=sys.stderr)
