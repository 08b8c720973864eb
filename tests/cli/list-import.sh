#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# quorvane --list and --import from outside: byte-exact round trips, damaged and missing files,
# and refused imports that leave the file alone.
set -uo pipefail
quorvane=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
passes=0
check() { # description, then a command that must succeed
    local what=$1
    shift
    if "$@"; then echo "ok - $what"; passes=$((passes + 1)); else echo "FAILED - $what"; failures=$((failures + 1)); fi
}

captions=$'Description\tAction\tTarget\tHotkey\tActive'
# The two-entry example file, 71 bytes.
printf '\x06\x10Hotkey File v1.3\x01\x06\x07Notepad\x02\x00\x06\x0bnotepad.exe\x09\x09\x08\x08\x02\x29\x09\x06\x07Restart\x02\x02\x02\x02\x09\x08\x08\x09\x02\xff\x08\x00' >"$work/example.def"

"$quorvane" --list "$work/example.def" >"$work/list.tsv" 2>"$work/list.err"
check "list exits 0" [ $? -eq 0 ]
check "list prints captions and both entries" diff <(printf '%s\n' "$captions" \
    $'Notepad\tExecute Program\tnotepad.exe\tCtrl+Alt+N\tYes' \
    $'Restart\tExit Windows\tReboot\tCtrl+Win+\tNo') "$work/list.tsv"
check "list is quiet on a sound file" [ ! -s "$work/list.err" ]

"$quorvane" --import "$work/list.tsv" "$work/again.def"
check "import exits 0" [ $? -eq 0 ]
check "list then import reproduces the file byte for byte" cmp "$work/example.def" "$work/again.def"

printf '%s\n' "$captions" $'Tab\\there\tExecute Program\tsh -c \'echo \\\\ \'\\nnext\tShift+Num +\tYes' \
    >"$work/escaped.tsv"
"$quorvane" --import "$work/escaped.tsv" "$work/escaped.def" &&
    "$quorvane" --list "$work/escaped.def" >"$work/escaped-again.tsv"
check "escaped fields survive import and list" cmp "$work/escaped.tsv" "$work/escaped-again.tsv"

head -c 60 "$work/example.def" >"$work/cut.def"
"$quorvane" --list "$work/cut.def" >"$work/cut.tsv" 2>"$work/cut.err"
check "damaged file exits 0" [ $? -eq 0 ]
check "damaged file prints the entry before the damage, and what was read of the next" diff <(printf '%s\n' "$captions" $'Notepad\tExecute Program\tnotepad.exe\tCtrl+Alt+N\tYes' $'Restart\t\t\t\tNo') "$work/cut.tsv"
check "damaged file warns with the byte offset" grep -q 'reading stopped at byte 59' "$work/cut.err"

"$quorvane" --list "$work/none.def" >"$work/none.tsv" 2>&1
check "missing file exits 0" [ $? -eq 0 ]
check "missing file prints the captions only" diff <(printf '%s\n' "$captions") "$work/none.tsv"

cp "$work/example.def" "$work/kept.def"
printf '%s\n' "$captions" $'A\tExecute Program\tx\tCtrl+N\tYes' $'B\tFly\t\t\tYes' >"$work/bad.tsv"
"$quorvane" --import "$work/bad.tsv" "$work/kept.def" 2>"$work/bad.err"
check "bad import fails" [ $? -ne 0 ]
check "bad import names the line" grep -q 'line 3: unknown action "Fly"' "$work/bad.err"
check "bad import writes nothing" cmp "$work/example.def" "$work/kept.def"

"$quorvane" --import "$work/list.tsv" "$work/no/such/folder/q.def" 2>"$work/nofolder.err"
check "import into a missing folder fails" [ $? -ne 0 ]
check "and says why" grep -q 'No such file or directory' "$work/nofolder.err"

# Odd files in the place of a definition file: refused at once, never read without end.
mkfifo "$work/fifo.def"
ln -s /dev/zero "$work/zero.def"
mkdir "$work/folder.def"
for odd in fifo zero folder; do
    timeout 10 "$quorvane" --list "$work/$odd.def" >/dev/null 2>"$work/$odd.err"
    check "list refuses the $odd" [ $? -eq 1 ]
    check "and says why" grep -Eq "$odd.def: (not a regular file|Is a directory)" "$work/$odd.err"
done
truncate -s 65M "$work/huge.def"
timeout 10 "$quorvane" --list "$work/huge.def" >/dev/null 2>"$work/huge.err"
check "list refuses a file over 64 MiB" [ $? -eq 1 ]
check "and says why" grep -q 'larger than the 67108864 bytes allowed' "$work/huge.err"

# A definition file kept as a link into a dotfiles folder stays a link.
mkdir "$work/dotfiles"
cp "$work/example.def" "$work/dotfiles/q.def"
ln -s dotfiles/q.def "$work/linked.def"
"$quorvane" --import "$work/escaped.tsv" "$work/linked.def"
check "import through a link succeeds" [ $? -eq 0 ]
check "the link is still a link" [ -L "$work/linked.def" ]
check "and the file it names has the entries" cmp "$work/escaped.def" "$work/dotfiles/q.def"

# A read-only file is not replaced, even though its folder is writable (as an ordinary user:
# root writes anything).
cp "$work/example.def" "$work/readonly.def"
chmod 444 "$work/readonly.def"
as_user=()
user_quorvane=$quorvane
if [ "$(id -u)" -eq 0 ]; then
    chmod 777 "$work"
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    # A copy that user can run (the build may sit in root's home), in a folder not its own.
    mkdir -m 755 "$work/bin"
    cp "$quorvane" "$work/bin/quorvane"
    user_quorvane=$work/bin/quorvane
    # An instrumented build's sanitizer runtime reads its suppression files as that user too.
    mkdir -m 755 "$work/suppressions"
    for options in ASAN_OPTIONS LSAN_OPTIONS; do
        [[ ${!options:-} =~ suppressions=([^:]*) ]] || continue
        copy=$work/suppressions/$options
        cp "${BASH_REMATCH[1]}" "$copy"
        chmod 644 "$copy"
        export "$options=${!options/${BASH_REMATCH[1]}/$copy}"
    done
fi
"${as_user[@]}" "$user_quorvane" --import "$work/list.tsv" "$work/readonly.def" 2>"$work/readonly.err"
check "import onto a read-only file fails" [ $? -ne 0 ]
check "with the system's message" grep -q 'readonly.def: Permission denied' "$work/readonly.err"
check "and the file is as it was" cmp "$work/example.def" "$work/readonly.def"

# Without HOME the home folder comes from the password database; a user whose entry names no
# existing folder (nobody's is /nonexistent) gets an error, and no file anywhere.
if [ "$(id -u)" -eq 0 ] && [ ! -d "$(getent passwd 65534 | cut -d: -f6)" ]; then
    for option in --list --import; do
        operands=()
        [ "$option" = --import ] && operands=("$work/list.tsv")
        env -u HOME -u XDG_CONFIG_HOME "${as_user[@]}" "$user_quorvane" "$option" "${operands[@]}" \
            >/dev/null 2>"$work/nohome.err"
        check "$option without a home folder exits 1" [ $? -eq 1 ]
        check "and says why" grep -q 'no home folder' "$work/nohome.err"
    done
    check "and writes no file beside the copy" [ -z "$(ls -A "$work/bin" | grep -v '^quorvane$')" ]
fi

"$quorvane" --frobnicate 2>/dev/null
check "unknown option exits non-zero" [ $? -ne 0 ]

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
