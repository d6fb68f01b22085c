#!/usr/bin/env bash
# Removes the files that make install put, as the install manifest lists them (one path a
# line), under $DESTDIR when that is set; through sudo only where the user may not remove one
# of them, so the files of an install under a prefix of one's own go without sudo whatever
# PREFIX this make names. Folders stay: they may hold other programs' files.
#   uninstall.sh MANIFEST
set -euo pipefail
manifest=$1
destdir=${DESTDIR:-}

if [ ! -r "$manifest" ]; then
    echo "No install is recorded in $manifest (make clean removes the record):" >&2
    echo "run make install again with the same PREFIX, then make uninstall." >&2
    exit 1
fi

present=()
as_user=yes
while IFS= read -r path || [ -n "$path" ]; do
    [ -n "$path" ] || continue
    if [ -e "$destdir$path" ] || [ -L "$destdir$path" ]; then
        present+=("$destdir$path")
        # Removing a file takes the right to write its folder.
        [ -w "$(dirname "$destdir$path")" ] || as_user=no
    fi
done <"$manifest"

if [ ${#present[@]} -ne 0 ]; then
    if [ "$as_user" = yes ]; then
        rm -f -- "${present[@]}"
    else
        "$(dirname "$0")/as-root.sh" rm -f -- "${present[@]}"
    fi
fi
echo "merlanto uninstalled: ${#present[@]} files removed"
