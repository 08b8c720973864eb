#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Sends Ctrl+Alt+K through XTest and times each press from the flushed send until the bound
command has created FILE; prints one latency in microseconds a line.
    hotkey-latency.py PRESSES FILE
A press whose file does not appear within 2 s counts as lost (reported on stderr)."""
import ctypes
import sys

import filelatency

presses, target = int(sys.argv[1]), sys.argv[2]
x = ctypes.cdll.LoadLibrary("libX11.so.6")
xtst = ctypes.cdll.LoadLibrary("libXtst.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XKeysymToKeycode.restype = ctypes.c_ubyte
x.XStringToKeysym.restype = ctypes.c_ulong
display = ctypes.c_void_p(x.XOpenDisplay(None))
if not display:
    sys.exit("hotkey-latency: cannot open the display")
codes = [x.XKeysymToKeycode(display, ctypes.c_ulong(x.XStringToKeysym(name)))
         for name in (b"Control_L", b"Alt_L", b"k")]


def send():
    for code in codes:
        xtst.XTestFakeKeyEvent(display, code, 1, 0)
    for code in reversed(codes):
        xtst.XTestFakeKeyEvent(display, code, 0, 0)
    x.XFlush(display)


def press():
    send()
    x.XSync(display, 0)


filelatency.measure("hotkey-latency", presses, target, press)
