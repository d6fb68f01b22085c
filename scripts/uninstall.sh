#!/usr/bin/env bash
# Removes the files that make install put, as the install manifest lists them (one path a
# line), under $DESTDIR when that is set; through sudo where the user may not write there.
# Folders stay: they may hold other programs' files.
#   uninstall.sh MANIFEST PREFIX
set -euo pipefail
manifest=$1
prefix=$2
destdir=${DESTDIR:-}

if [ ! -r "$manifest" ]; then
    echo "No install is recorded in $manifest (make clean removes the record):" >&2
    echo "run make install again with the same PREFIX, then make uninstall." >&2
    exit 1
fi

present=()
while IFS= read -r path || [ -n "$path" ]; do
    [ -n "$path" ] || continue
    if [ -e "$destdir$path" ] || [ -L "$destdir$path" ]; then
        present+=("$destdir$path")
    fi
done <"$manifest"

if [ ${#present[@]} -ne 0 ]; then
    "$(dirname "$0")/as-root.sh" --unless-writable "$destdir$prefix" rm -f -- "${present[@]}"
fi
echo "merlanto uninstalled: ${#present[@]} files removed"
