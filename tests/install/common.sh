# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the install tests: checks that count, and tools that must be there.
failures=0
check() { # description, then a command that must succeed
    local what=$1
    shift
    if "$@"; then echo "ok - $what"; else echo "FAILED - $what"; failures=$((failures + 1)); fi
}
need() { # command, Debian package
    command -v "$1" >/dev/null && return
    echo "FAILED - $1 is missing; scripts/install-deps installs it (package $2)"
    exit 1
}
finish() {
    [ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
}
quiet() { "$@" >/dev/null; }
