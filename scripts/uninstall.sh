#!/usr/bin/env bash
# Removes the files that make install put, as the install manifest lists them (one path a
# line), under $DESTDIR when that is set. Folders stay: they may hold other programs' files.
#   uninstall.sh MANIFEST
set -euo pipefail
manifest=$1
destdir=${DESTDIR:-}

if [ ! -r "$manifest" ]; then
    echo "No install is recorded in $manifest (make clean removes the record):" >&2
    echo "run make install again with the same PREFIX, then make uninstall." >&2
    exit 1
fi

removed=0
while IFS= read -r path || [ -n "$path" ]; do
    [ -n "$path" ] || continue
    path=$destdir$path
    if [ -e "$path" ] || [ -L "$path" ]; then
        rm -f -- "$path"
        removed=$((removed + 1))
    fi
done <"$manifest"
echo "merlanto uninstalled: $removed files removed"
