#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The command line itself: every wrong use is a usage error (status 64, one line on stderr,
# nothing on stdout, no file touched), an option word is never taken as a file or as keys, and
# "--" lets such a word through on purpose.
set -uo pipefail
source "$(dirname "$0")/../install/common.sh"
quorvane=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# No display and no bus: nothing can be typed or sent, whatever the parse decides.
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-bus
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME" "$work/here" "$XDG_RUNTIME_DIR"
cd "$work/here"
printf 'Description\tAction\tTarget\tHotkey\tActive\nA\tExecute Program\txterm\tCtrl+Alt+E\tYes\n' >t.tsv
snapshot() { find . "$HOME" "$XDG_CONFIG_HOME" -printf '%p %s %T@\n' 2>&1 | sort; }
before=$(snapshot)

usage_errors=(
    "--type --dry-run"
    "--type"
    "--type --list"
    "--type --dry-run --dry-run"
    "--type a b"
    "--list --list"
    "--list t.def --commands"
    "--list a b"
    "--commands --list"
    "--import"
    "--import --list"
    "--import t.tsv --list"
    "--import a b c"
    "--play-keys"
    "--play-keys x"
    "--play-keys 1x"
    "--play-keys 99999999999"
    "--play-keys --list"
    "--play-keys 1 2"
    "--show-editor now"
    "--autostart"
    "--autostart maybe"
    "--autostart on off"
    "--help --list"
    "--version 2"
    "--bogus"
    "bogus"
    "-x"
)
for words in "${usage_errors[@]}"; do
    read -ra argv <<<"$words"
    "$quorvane" "${argv[@]}" >"$work/out" 2>"$work/err"
    status=$?
    check "'$words' is a usage error (64, got $status)" [ "$status" -eq 64 ]
    check "'$words' prints nothing on stdout" [ ! -s "$work/out" ]
    check "'$words' says why in one line" \
        grep -qx "quorvane: .*; try 'quorvane --help'" "$work/err"
    check "'$words' says it in one line only" [ "$(wc -l <"$work/err")" -eq 1 ]
done
check "no usage error touched a file" [ "$before" = "$(snapshot)" ]

# What is not a usage error keeps its own status.
while read -r status words; do
    read -ra argv <<<"$words"
    "$quorvane" "${argv[@]}" >/dev/null 2>&1
    got=$?
    check "'$words' exits $status (got $got)" [ "$got" -eq "$status" ]
done <<'END'
0 --help
0 --version
0 --type --dry-run abc
2 --type --dry-run {BOGUS}
3 --type --dry-run +
1 --type abc
2 --show-editor
2 --play-keys 0
2 --play-keys -1
1 --import no-such.tsv
END

# "--" lets a word that begins with "--" through as a file or as keys.
"$quorvane" --import t.tsv -- --odd.def
check "--import after '--' writes a file named --odd.def" [ -s --odd.def ]
check "--list after '--' reads it" diff t.tsv <("$quorvane" --list -- --odd.def)
check "--type --dry-run -- --x types '--x': one '-' more than '-x'" \
    diff <("$quorvane" --type --dry-run -- -x) <("$quorvane" --type --dry-run -- --x | sed '1,2d')
check "--type --dry-run -- --dry-run types the word, not a second flag" \
    grep -qx 'result 0' <("$quorvane" --type --dry-run -- --dry-run)

help=$("$quorvane" --help)
for option in --show-editor --play-keys --list --import --commands --type --dry-run --autostart \
    --help --version; do
    check "--help lists $option" grep -q -- "^ *$option\b\|\[$option\]" <<<"$help"
done
check "--help names the usage status" grep -q "status 64" <<<"$help"

finish
