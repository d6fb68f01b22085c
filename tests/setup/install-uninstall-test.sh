#!/usr/bin/env bash
# make install under a prefix of the user's own (PREFIX=~/.local), after an install through
# sudo, and then make uninstall, over stand-ins for cmake, sudo, id and dpkg-query, so nothing
# is built or installed outside a scratch folder. cmake --install writes its manifest into the
# build folder as the user who runs it, so an install through sudo leaves a manifest of root's
# there, which the user may not write; the stand-in cmake refuses to write over a read-only
# manifest, as CMake does for a user.
#   install-uninstall-test.sh SOURCE_DIR
set -uo pipefail
source=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

stubs=$work/stubs
mkdir -p "$stubs"
# Every package is there.
cat >"$stubs/dpkg-query" <<'STUB'
#!/bin/bash
printf 'install ok installed'
STUB
cat >"$stubs/id" <<'STUB'
#!/bin/bash
case "$1" in
    -u) echo 1000 ;;
    -un) echo shopkeeper ;;
esac
STUB
# A prefix of one's own needs no sudo: any call is noted, and refused.
cat >"$stubs/sudo" <<STUB
#!/bin/bash
echo "sudo \$*" >>"$work/sudo.log"
exit 1
STUB
# Configure keeps the prefix, build does nothing, install puts the program under $prefix and
# lists it in the manifest.
cat >"$stubs/cmake" <<'STUB'
#!/bin/bash
case "$1" in
    -S)
        build=$4
        mkdir -p "$build"
        for option in "$@"; do
            case "$option" in -DCMAKE_INSTALL_PREFIX=*) echo "${option#*=}" >"$build/prefix" ;; esac
        done
        ;;
    --build) ;;
    --install)
        manifest=$2/install_manifest.txt
        prefix=$(cat "$2/prefix")
        mkdir -p "$prefix/bin"
        echo program >"$prefix/bin/merlanto"
        if [ -e "$manifest" ] && [ "$(stat -c %a "$manifest" | cut -c1)" -lt 6 ]; then
            echo "CMake Error: file failed to open for writing (Permission denied):" >&2
            echo "  $manifest" >&2
            exit 1
        fi
        echo -n "$prefix/bin/merlanto" >"$manifest"
        ;;
    *) exit 2 ;;
esac
STUB
chmod +x "$stubs"/*

run_make() {
    env PATH="$stubs:$PATH" make --no-print-directory -C "$source" \
        RELEASE_DIR="$work/build-release" JOBS=1 DESTDIR= "$@" 2>&1 </dev/null
}

# What the earlier make install through sudo (and its make uninstall) left: root's manifest.
mkdir -p "$work/build-release"
echo -n "/usr/local/bin/merlanto" >"$work/build-release/install_manifest.txt"
chmod 0444 "$work/build-release/install_manifest.txt"
own=$work/home/.local

output=$(run_make install PREFIX="$own")
status=$?
[ "$status" -eq 0 ] || fail "make install PREFIX=~/.local: status $status: $output"
[[ "$output" == *"Installed (make uninstall removes them): $own/bin/merlanto" ]] ||
    fail "make install PREFIX=~/.local does not name what it put: $output"

# make uninstall as the README gives it, without PREFIX: the manifest tells what to remove, and
# the files are the user's to remove.
output=$(run_make uninstall)
status=$?
[ "$status" -eq 0 ] || fail "make uninstall: status $status: $output"
[ ! -e "$own/bin/merlanto" ] || fail "make uninstall left the program"
[ ! -e "$work/sudo.log" ] ||
    fail "a prefix of the user's own went through sudo: $(cat "$work/sudo.log")"

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "an install and uninstall of the user's own after an install through sudo passed"
