#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The desktop entry, the AppStream metadata and the manual page, through the validators the
# desktop and Debian use; the manual page must name every option that --help lists; the scalable
# icon shows the picture of the drawn ones.
set -uo pipefail
source "$(dirname "$0")/common.sh"
source_dir=$1 build_dir=$2 quorvane=$3
need desktop-file-validate desktop-file-utils
need appstreamcli appstream
need man man-db
need groff groff-base
need rsvg-convert librsvg2-bin
need compare imagemagick
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

check "the Debian package's copyright file is the program's" \
    cmp -s "$source_dir/data/copyright" "$source_dir/debian/copyright"
check "the desktop entry is valid" desktop-file-validate "$source_dir/data/org.quorvane.Quorvane.desktop"

metainfo=$build_dir/data/org.quorvane.Quorvane.metainfo.xml
check "the AppStream metadata is valid" appstreamcli validate --no-net --pedantic "$metainfo"
check "the metadata carries the project's version" \
    grep -q "<release version=\"$("$quorvane" --version | cut -d' ' -f2)\"" "$metainfo"

page=$build_dir/data/quorvane.1
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
check "man formats the manual page without warnings" [ -z "$warnings" ]
[ -z "$warnings" ] || echo "$warnings"
groff_warnings=$(groff -w w -man -z "$page" 2>&1)
check "groff finds nothing to warn of" [ -z "$groff_warnings" ]
[ -z "$groff_warnings" ] || echo "$groff_warnings"
text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$page" 2>/dev/null)
for option in $("$quorvane" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    check "the manual page explains $option" grep -q -- "$option" <<<"$text"
done
for section in FILES KEYSTROKES 'D-BUS INTERFACE'; do
    check "the manual page has the section $section" grep -q "^$section" <<<"$text"
done
check "the manual page names the D-Bus method" grep -q "SendMessage(u msg, u wParam, i lParam)" <<<"$text"

icons=$build_dir/resources/generated
rsvg-convert -w 64 -h 64 -o "$work/scalable.png" "$icons/quorvane.svg"
# The root mean square difference, 0 to 1; anti-aliased edges alone stay well below 0.02.
difference=$(compare -metric RMSE "$work/scalable.png" "$icons/quorvane-64.png" null: 2>&1 |
    sed -n 's/.*(\(.*\))$/\1/p')
check "the scalable icon, drawn at 64 px, is the 64 px icon ($difference)" \
    awk -v d="$difference" 'BEGIN { exit !(d != "" && d < 0.02) }'
finish
