#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# quorvane --commands from outside, on files made with --import: the command list, the tray
# menu, and what a damaged, missing or unreadable file leaves.
set -uo pipefail
quorvane=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() { # description, then a command that must succeed
    local what=$1
    shift
    if "$@"; then echo "ok - $what"; else echo "FAILED - $what"; failures=$((failures + 1)); fi
}

captions=$'Description\tAction\tTarget\tHotkey\tActive'
entries=(
    $'Notepad\tExecute Program\tnotepad\tCtrl+Alt+N\tYes'
    $'Off\tExecute Program\tx\tCtrl+O\tNo'
    $'About\tDisplay About Box\t\tCtrl+Alt+A\tYes'
    $'Restart\tExit Windows\tReboot\tCtrl+Win+R\tYes'
    $'Web page\tPlay Multimedia or Internet\thttp://example.org/a\\\\b\tShift+F2\tYes'
    $'Nothing\tExecute Program\t\tCtrl+X\tYes'
    $'Bare\tEmpty Recycle Bin\t\t\tYes'
)
printf '%s\n' "$captions" "${entries[@]}" >"$work/all.tsv"
"$quorvane" --import "$work/all.tsv" "$work/all.def" || { echo "FAILED - import"; exit 1; }

"$quorvane" --commands "$work/all.def" >"$work/all.out" 2>"$work/all.err"
check "sound file exits 0" [ $? -eq 0 ]
check "sound file prints commands, captions, items and visibility" diff - "$work/all.out" <<'END'
0	0=notepad	Ctrl+Alt+N
1	4=	Ctrl+Alt+A
2	2=2	Ctrl+Win+R
3	1=http://example.org/a\\b	Shift+F2
4	6=	

&Edit quorvane...
&About...\tCtrl+Alt+A
Quorvane &Help
0	Notepad\tCtrl+Alt+N
3	Web page\tShift+F2
submenu visible
END
check "sound file gives no warning" [ ! -s "$work/all.err" ]

# Every field escapes as --list writes it, so a carriage return cannot split a line.
printf '%s\n' "$captions" $'Line\\r\\nbreak\tExecute Program\ta\\tb\tCtrl+B\tYes' >"$work/escape.tsv"
"$quorvane" --import "$work/escape.tsv" "$work/escape.def" &&
    "$quorvane" --commands "$work/escape.def" >"$work/escape.out" 2>&1
check "commands and captions escape TAB, CR and LF" diff - "$work/escape.out" <<'END'
0	0=a\tb	Ctrl+B

&Edit quorvane...
&About...
Quorvane &Help
0	Line\r\nbreak\tCtrl+B
submenu visible
END

plain=$'\n&Edit quorvane...\n&About...\nQuorvane &Help\nsubmenu hidden'
printf '%s\n' "$captions" "${entries[1]}" >"$work/inactive.tsv"
"$quorvane" --import "$work/inactive.tsv" "$work/inactive.def" &&
    "$quorvane" --commands "$work/inactive.def" >"$work/inactive.out" 2>&1
check "only inactive entries: no commands, plain captions, submenu hidden" \
    diff <(printf '%s\n' "$plain") "$work/inactive.out"

# Cut the file just before the active flag of the fourth entry: three entries stay active.
printf '%s\n' "$captions" "${entries[@]:0:4}" >"$work/four.tsv"
"$quorvane" --import "$work/four.tsv" "$work/four.def"
cut=$(($(stat -c %s "$work/four.def") - 2))
head -c "$cut" "$work/all.def" >"$work/cut.def"
"$quorvane" --commands "$work/cut.def" >"$work/cut.out" 2>"$work/cut.err"
check "damaged file exits 0" [ $? -eq 0 ]
check "damaged file activates the entries before the damage only" diff - "$work/cut.out" <<'END'
0	0=notepad	Ctrl+Alt+N
1	4=	Ctrl+Alt+A

&Edit quorvane...
&About...\tCtrl+Alt+A
Quorvane &Help
0	Notepad\tCtrl+Alt+N
submenu visible
END
check "damaged file warns once with the byte offset" \
    grep -qx ".*warning: .*cut.def is damaged: reading stopped at byte $cut .*" "$work/cut.err"
check "damaged file warning is one line" [ "$(wc -l <"$work/cut.err")" -eq 1 ]

for kind in missing unreadable; do
    file=$work/$kind.def
    [ "$kind" = unreadable ] && mkdir "$file"
    "$quorvane" --commands "$file" >"$work/$kind.out" 2>"$work/$kind.err"
    check "$kind file exits 0" [ $? -eq 0 ]
    check "$kind file leaves the fresh menu" diff <(printf '%s\n' "$plain") "$work/$kind.out"
    check "$kind file warns on one line" [ "$(wc -l <"$work/$kind.err")" -eq 1 ]
    check "$kind file warning names the file" grep -q "$kind.def" "$work/$kind.err"
done

# Without FILE: the definition file beside the program, here a copy in a writable folder.
mkdir "$work/bin"
cp "$quorvane" "$work/bin/quorvane"
printf '%s\n' "$captions" "${entries[6]}" >"$work/bare.tsv"
"$quorvane" --import "$work/bare.tsv" "$work/bin/quorvane.def"
"$work/bin/quorvane" --commands >"$work/default.out" 2>&1
check "without FILE the program's own definition file is activated" \
    diff <(printf '%s\n' $'0\t6=\t' "$plain") "$work/default.out"

"$quorvane" --commands a b >/dev/null 2>&1
check "two files are refused" [ $? -eq 64 ]

[ "$failures" -eq 0 ]
