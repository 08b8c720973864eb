#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The command line in German under LANGUAGE=de: the help and the error lines; what goes into
# files and onto the TSV of --list stays English, so a backup reads back under any locale.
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
export LANGUAGE=de LANG=C.UTF-8
unset LC_ALL LC_MESSAGES

help=$("$quorvane" --help)
check "the help is German" grep -q '^Aufruf: quorvane \[OPTION\]' <<<"$help"
check "the help names every option" [ "$(grep -c '^  --' <<<"$help")" -eq "$(LANGUAGE=en "$quorvane" --help | grep -c '^  --')" ]
error=$("$quorvane" --bogus 2>&1)
check "an unknown option is told in German" grep -q 'unbekannte Option „--bogus“' <<<"$error"
error=$("$quorvane" --show-editor 2>&1)
check "no running instance is told in German" grep -qE 'Quorvane läuft nicht|keine laufende Instanz erreichbar' <<<"$error"

tsv=$'Description\tAction\tTarget\tHotkey\tActive\nShut down\tExit Windows\tReboot\tCtrl+Alt+End\tYes'
printf '%s\n' "$tsv" >"$work/in.tsv"
check "import under German" "$quorvane" --import "$work/in.tsv" "$work/de.def"
check "the TSV keeps English captions, action and option names" \
    diff <(printf '%s\n' "$tsv") <("$quorvane" --list "$work/de.def")
check "the file is the one an English run writes" \
    bash -c 'LANGUAGE=en "$1" --import "$2" "$3" && cmp "$3" "$4"' _ "$quorvane" "$work/in.tsv" "$work/en.def" "$work/de.def"
exit $((failures > 0))
