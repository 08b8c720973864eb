#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The bash completion function run on a few command lines: every option --help names, the
# operands of --autostart and --type, file names, and command indexes from `--commands` of the
# user's own definition file.
set -uo pipefail
source "$(dirname "$0")/common.sh"
completion=$1 built=$2
need bash /usr/share/bash-completion/bash_completion
[ -r /usr/share/bash-completion/bash_completion ] ||
    { echo "FAILED - bash-completion is missing; scripts/install-deps installs it"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/config
mkdir -p "$HOME" "$work/bin"
# A copy of its own keeps its definition file beside it, away from the build folder.
cp "$built" "$work/bin/quorvane"
export PATH="$work/bin:$PATH"

completions() { # the words of a command line, the last the one being completed
    bash -c 'source /usr/share/bash-completion/bash_completion
        source "$0"
        COMP_WORDS=("$@")
        COMP_CWORD=$(($# - 1))
        COMP_LINE="$*"
        COMP_POINT=${#COMP_LINE}
        _quorvane
        [ ${#COMPREPLY[@]} -eq 0 ] || printf "%s\n" "${COMPREPLY[@]}"' "$completion" "$@" 2>/dev/null | sort
}
offers() { # expected words, one a line; then the command line
    local expected=$1
    shift
    diff <(printf '%s' "$expected" | sort) <(completions "$@")
}

options=$(completions quorvane --)
for option in $(quorvane --help | grep -o -- '^  --[a-z][a-z-]*' | sed 's/^ *//' | sort -u); do
    [ "$option" = --dry-run ] && continue # an operand of --type
    check "offers $option" grep -qx -- "$option" <<<"$options"
done
for option in --activate --version --help; do
    check "offers $option" grep -qx -- "$option" <<<"$options"
done
check "completes an option's prefix" offers $'--autostart\n' quorvane --auto
check "--autostart takes on or off" offers $'on\noff\n' quorvane --autostart ''
check "--type offers --dry-run" offers $'--dry-run\n' quorvane --type ''
check "nothing follows --version" offers '' quorvane --version ''

touch "$work/hotkeys.tsv" "$work/hotkeys.def" "$work/other.def"
check "--list completes file names" offers "$work/hotkeys.def"$'\n'"$work/hotkeys.tsv"$'\n' \
    quorvane --list "$work/hot"
check "--import completes the TSV file" offers "$work/other.def"$'\n' quorvane --import "$work/ot"
check "and the definition file after it" offers "$work/other.def"$'\n' \
    quorvane --import "$work/hotkeys.tsv" "$work/ot"
check "--commands completes file names" offers "$work/other.def"$'\n' quorvane --commands "$work/ot"

check "no definition file, no command index" offers '' quorvane --play-keys ''
{
    printf 'Description\tAction\tTarget\tHotkey\tActive\n'
    for n in $(seq 1 12); do
        printf 'Entry %02d\tExecute Program\txterm\tCtrl+Alt+F%d\tYes\n' "$n" "$n"
    done
    printf 'Resting\tExecute Program\txterm\tCtrl+Alt+A\tNo\n'
} >"$work/entries.tsv"
quiet quorvane --import "$work/entries.tsv" ||
    { echo "FAILED - --import into the program's own file"; exit 1; }
check "--play-keys offers the active entries' command indexes" \
    offers "$(seq 0 11)"$'\n' quorvane --play-keys ''
check "--activate completes an index's prefix" offers $'1\n10\n11\n' quorvane --activate 1
check "from the program named on the command line" \
    offers "$(seq 0 11)"$'\n' "$work/bin/quorvane" --play-keys ''
finish
