#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package that CPack makes of the build: lintian finds no error in it, its
# dependencies resolve, and the program runs from its unpacked files.
set -uo pipefail
source "$(dirname "$0")/common.sh"
build_dir=$1
need cpack cmake
need lintian lintian
need dpkg-shlibdeps dpkg-dev
need apt-get apt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Other tests run from the build folder meanwhile: cpack started there would build it again
# first. So the built files are installed into a folder of this test's own, and cpack packs that.
stage=$work/stage
if ! DESTDIR=$stage cmake --install "$build_dir" --prefix /usr --strip >"$work/install.log" 2>&1 ||
    ! (cd "$work" && cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$work/package" \
        -D CPACK_INSTALL_CMAKE_PROJECTS= -D "CPACK_INSTALLED_DIRECTORIES=$stage;.") \
        >"$work/cpack.log" 2>&1; then
    cat "$work/install.log" "$work/cpack.log"
    echo "FAILED - cpack makes the package"
    exit 1
fi
packages=("$work"/package/quorvane_*.deb)
check "cpack makes one package, named as apt expects" [ ${#packages[@]} -eq 1 -a -f "${packages[0]}" ]
package=${packages[0]}

lintian --tag-display-limit 0 "$package" >"$work/lintian.log" 2>&1
grep -v '^running with root privileges' "$work/lintian.log"
check "lintian finds no error" bash -c "! grep -q '^E: ' '$work/lintian.log'"

depends=$(dpkg-deb -f "$package" Depends)
for dependency in xdg-utils dbus-bin qt6-wayland libqt6widgets6 libqt6dbus6 libxcb-xtest0 libxkbcommon-x11-0; do
    check "the package depends on $dependency" grep -q "\\b$dependency\\b" <<<"$depends"
done
check "apt can resolve its dependencies" quiet apt-get install --simulate --no-install-recommends \
    -qq "$package"

dpkg-deb -x "$package" "$work/root"
check "the packaged program is stripped" bash -c "! file '$work/root/usr/bin/quorvane' | grep -q 'not stripped'"
check "the packaged program runs" grep -qx "quorvane [0-9.]*" <(HOME=$work XDG_CONFIG_HOME=$work/config "$work/root/usr/bin/quorvane" --version)
for file in usr/share/applications/org.quorvane.Quorvane.desktop usr/share/quorvane/quorvane.html \
    usr/share/man/man1/quorvane.1.gz usr/share/doc/quorvane/copyright; do
    check "the package holds /$file" [ -s "$work/root/$file" ]
done
finish
