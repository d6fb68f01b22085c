#!/usr/bin/env bash
# Builds the Debian package from a build folder and has Debian's own checker read it, pedantic
# and with its informational tags too: any tag it still gives (error, warning, information or
# pedantic note) fails the test.
#   deb-lintian.sh BUILD_DIR
set -euo pipefail
command -v lintian >/dev/null 2>&1 || { echo "lintian is not installed"; exit 77; }
build=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    echo "FAIL: cpack could not build the package"
    exit 1
fi
deb=$(echo "$work"/out/merlanto_*.deb)
# Run as root it says so on standard error; only its findings count.
lintian --pedantic --display-info --tag-display-limit 0 "$deb" >"$work/lintian.out" 2>"$work/lintian.err" ||
    true
# The one tag of a build that keeps more than the release does: at -Og the JSON library's reader
# of binary formats stays in the program, with a message lintian takes for a misspelling. The
# release build (make deb) has it not.
grep -vxF 'I: merlanto: spelling-error-in-binary dimentional dimensional [usr/bin/merlanto]' \
    "$work/lintian.out" >"$work/findings" || true
if grep -qE '^[EWIPX]: ' "$work/findings"; then
    echo "FAIL: lintian finds fault with $(basename "$deb"):"
    cat "$work/findings"
    exit 1
fi
if grep -qvE 'running with root privileges is not recommended' "$work/lintian.err"; then
    echo "FAIL: lintian could not check $(basename "$deb"):"
    cat "$work/lintian.err"
    exit 1
fi
echo "lintian --pedantic --display-info: no tag for $(basename "$deb")"
