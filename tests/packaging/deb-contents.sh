#!/usr/bin/env bash
# Builds the Debian package from a build folder and checks it as dpkg sees it: it holds exactly
# the files the install rules install, owned by root; its control fields name the package, its
# version, its section, a maintainer, a description and the libraries the program links; and
# the program it carries runs.
#   deb-contents.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(realpath "$1")
source=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    echo "FAIL: cpack could not build the package"
    exit 1
fi
packages=("$work"/out/merlanto_*.deb)
if [ ${#packages[@]} -ne 1 ] || [ ! -f "${packages[0]}" ]; then
    echo "FAIL: expected one merlanto_*.deb, found: ${packages[*]}"
    exit 1
fi
deb=${packages[0]}

# What the install rules install, by their own manifest.
DESTDIR="$work/stage" cmake --install "$build" --prefix /usr >/dev/null
sort "$build/install_manifest.txt" >"$work/installed"

# dpkg-deb -c: mode, owner/group, size, date, time, ./path
dpkg-deb -c "$deb" >"$work/listing"
awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' "$work/listing" | sort >"$work/packaged"
if ! diff -u "$work/installed" "$work/packaged"; then
    fail "the package's files differ from what the install rules install (- installed, + packaged)"
fi
for wanted in /usr/bin/merlanto /usr/share/man/man1/merlanto.1.gz; do
    grep -qx "$wanted" "$work/packaged" || fail "the package lacks $wanted"
done
if awk '$2 != "root/root"' "$work/listing" | grep -q .; then
    fail "entries not owned by root: $(awk '$2 != "root/root" { print $2, $6 }' "$work/listing")"
fi

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = merlanto ] || fail "Package is '$(field Package)'"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] ||
    fail "Architecture is '$(field Architecture)'"
[ -n "$(field Section)" ] || fail "no Section"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] ||
    fail "Maintainer is not 'Name <address>': '$(field Maintainer)'"
description=$(field Description)
[ "$(printf '%s\n' "$description" | wc -l)" -ge 2 ] ||
    fail "Description has no long description: '$description'"
depends=$(field Depends)
# The package names of Depends, without their versions.
printf '%s\n' "$depends" | tr ',' '\n' | awk '{ print $1 }' >"$work/depends"
# The terminal is driven through the terminal descriptions alone (libtinfo), not ncurses' screens.
for library in libc6 libtinfo6 libstdc++6; do
    grep -qxF "$library" "$work/depends" || fail "Depends lacks $library: '$depends'"
done

# The program as the package installs it, and the manual page as written.
dpkg-deb -x "$deb" "$work/root"
version=$("$work/root/usr/bin/merlanto" --version) || fail "the packaged program does not run"
[ "$version" = "merlanto $(field Version)" ] ||
    fail "the program says '$version', the package's Version is '$(field Version)'"
# It finds its catalogue where the package put it, and speaks the user's language.
if locale -a 2>/dev/null | grep -qix 'es_ES.utf8'; then
    spoken=$(cd "$work" && LC_ALL=es_ES.UTF-8 "$work/root/usr/bin/merlanto" import movies none.csv 2>&1 || true)
    [[ "$spoken" == *"no se encuentra el archivo"* ]] ||
        fail "the packaged program does not speak Spanish under es_ES.UTF-8: '$spoken'"
fi
gzip -dc "$work/root/usr/share/man/man1/merlanto.1.gz" | cmp -s - "$source/docs/merlanto.1" ||
    fail "the packaged manual page is not docs/merlanto.1, compressed"
# Compressed at the best level and without a stored name or time, as Debian's policy asks.
gzip -9 -n -c "$source/docs/merlanto.1" | cmp -s - "$work/root/usr/share/man/man1/merlanto.1.gz" ||
    fail "the packaged manual page is not compressed with gzip -9n"

if [ "$failures" -ne 0 ]; then
    echo "$failures problems in $(basename "$deb")"
    exit 1
fi
echo "$(basename "$deb"): $(wc -l <"$work/packaged") files, Depends: $depends"
