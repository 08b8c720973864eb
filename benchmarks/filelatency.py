# SPDX-License-Identifier: GPL-3.0-or-later
"""The clock of the latency scripts: each round removes FILE, triggers, and times until the
bound command has created FILE again; prints one latency in microseconds a line."""
import os
import sys
import time


def measure(name, rounds, target, trigger, after=lambda: None):
    """trigger() sends one press; after() runs once the round is over. A round whose file does
    not appear within 2 s counts as lost (reported on stderr)."""
    lost = 0
    for _ in range(rounds):
        try:
            os.unlink(target)
        except FileNotFoundError:
            pass
        start = time.monotonic_ns()
        trigger()
        deadline = start + 2_000_000_000
        while not os.path.exists(target):
            if time.monotonic_ns() > deadline:
                lost += 1
                break
            time.sleep(0.00005)
        else:
            print((time.monotonic_ns() - start) // 1000, flush=True)
        after()
        time.sleep(0.01)
    if lost:
        print(f"{name}: {lost} of {rounds} lost", file=sys.stderr)
