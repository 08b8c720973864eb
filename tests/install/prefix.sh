#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# cmake --install into a temporary prefix, and the program run from there: it finds its help,
# keeps its files in the per-user folder although its own folder is writable, and writes
# autostart entries that the desktop accepts.
set -uo pipefail
source "$(dirname "$0")/common.sh"
build_dir=$1 built=$2
need desktop-file-validate desktop-file-utils
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
export HOME=$work/home XDG_CONFIG_HOME=$work/config
mkdir -p "$HOME"

check "cmake --install succeeds" quiet cmake --install "$build_dir" --prefix "$prefix"
for file in bin/quorvane share/quorvane/quorvane.html \
    share/applications/org.quorvane.Quorvane.desktop \
    share/metainfo/org.quorvane.Quorvane.metainfo.xml share/man/man1/quorvane.1.gz \
    share/doc/quorvane/copyright share/doc/quorvane/changelog.Debian.gz \
    share/icons/hicolor/{16x16,32x32,48x48,64x64}/apps/org.quorvane.Quorvane.png \
    share/icons/hicolor/scalable/apps/org.quorvane.Quorvane.svg \
    share/bash-completion/completions/quorvane share/zsh/vendor-completions/_quorvane; do
    check "installs $file" [ -s "$prefix/$file" ]
done
for size in 16 32 48 64; do
    check "the ${size} px icon is ${size} x ${size}" grep -q "PNG image data, $size x $size" \
        <(file "$prefix/share/icons/hicolor/${size}x${size}/apps/org.quorvane.Quorvane.png")
done
check "the manual page is compressed" gzip -t "$prefix/share/man/man1/quorvane.1.gz"

quorvane=$prefix/bin/quorvane
check "the installed program tells its version" grep -qx "quorvane [0-9.]*" <("$quorvane" --version)
check "--list of a missing definition file prints the captions" \
    diff <(printf 'Description\tAction\tTarget\tHotkey\tActive\n') <("$quorvane" --list)

printf 'Description\tAction\tTarget\tHotkey\tActive\nEditor\tExecute Program\txterm\tCtrl+Alt+E\tYes\n' >"$work/one.tsv"
check "--import into the default file succeeds" "$quorvane" --import "$work/one.tsv"
check "the installed program keeps its definition file in the per-user folder" \
    [ -s "$XDG_CONFIG_HOME/quorvane/quorvane.def" ]
check "and writes nothing beside itself" [ ! -e "$prefix/bin/quorvane.def" ]
check "--list reads the per-user file back" diff "$work/one.tsv" <("$quorvane" --list)

autostart=$XDG_CONFIG_HOME/autostart/org.quorvane.Quorvane.desktop
exec_line() { grep '^Exec=' "$autostart"; }
PATH="$prefix/bin:$PATH" "$quorvane" --autostart on >/dev/null
check "--autostart on writes a valid entry" desktop-file-validate "$autostart"
check "which runs quorvane by name when it is first on PATH" [ "$(exec_line)" = "Exec=quorvane" ]
PATH=/usr/bin:/bin "$quorvane" --autostart on >/dev/null
check "and by its absolute path otherwise" [ "$(exec_line)" = "Exec=$quorvane" ]
check "--autostart off removes it" quiet "$quorvane" --autostart off
check "the entry is gone" [ ! -e "$autostart" ]
check "off twice is not an error" quiet "$quorvane" --autostart off
"$quorvane" --autostart maybe 2>/dev/null
check "an operand other than on or off is a usage error" [ $? -eq 64 ]

# A copy in a folder whose name needs quoting and escaping in a desktop entry.
odd="$work/odd dir 100% \$HOME a\\b"
mkdir -p "$odd"
cp "$built" "$odd/quorvane"
"$odd/quorvane" --autostart on >/dev/null
check "a path with blanks, %, \$ and \\ gives a valid entry" desktop-file-validate "$autostart"
check "quoted and escaped as the desktop entry rules ask" \
    [ "$(exec_line)" = "Exec=\"$work/odd dir 100%% \\\\\$HOME a\\\\\\\\b/quorvane\"" ]
finish
