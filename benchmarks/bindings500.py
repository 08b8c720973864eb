# SPDX-License-Identifier: GPL-3.0-or-later
# Writes 500 hot key bindings, the same for Quorvane (a TSV to import) and sxhkd, and the
# xdotool name of the last one.
#   bindings500.py WORK_DIR TOUCHED_FILE
import sys
work, touched = sys.argv[1], sys.argv[2]
keys = [chr(c) for c in range(ord("A"), ord("Z") + 1)] + [str(d) for d in range(10)] + [f"F{n}" for n in range(1, 13)]
mods = [("Ctrl", "ctrl", "ctrl"), ("Alt", "alt", "alt"), ("Shift", "shift", "shift"), ("Win", "super", "super")]
combos = []
for subset in range(1, 16):
    for key in keys:
        if len(combos) < 500:
            combos.append(([m for i, m in enumerate(mods) if subset & (1 << i)], key))
with open(f"{work}/hotkeys500.tsv", "w") as tsv, open(f"{work}/sxhkdrc500", "w") as rc:
    tsv.write("Description\tAction\tTarget\tHotkey\tActive\n")
    for n, (ms, key) in enumerate(combos):
        tsv.write(f"Touch {n}\tExecute Program\ttouch {touched}\t{'+'.join([m[0] for m in ms] + [key])}\tYes\n")
        rc.write(f"{' + '.join([m[1] for m in ms] + [key.lower()])}\n    touch {touched}\n")
ms, key = combos[-1]
open(f"{work}/last500", "w").write("+".join([m[2] for m in ms] + [key.lower()]))
