#!/usr/bin/env bash
# Generates the locales the tests speak (Spanish and English of the United States, UTF-8) when the
# machine lacks them, as Debian does it: the lines of /etc/locale.gen uncommented, then locale-gen.
# Root is needed for that (as-root.sh: directly as root, otherwise through sudo, saying so).
set -euo pipefail

wanted=(es_ES.UTF-8 en_US.UTF-8)
# locale -a writes es_ES.utf8 for es_ES.UTF-8.
have=$(locale -a 2>/dev/null | tr '[:upper:]' '[:lower:]' | sed 's/utf-8/utf8/')
missing=()
for name in "${wanted[@]}"; do
    short=$(echo "$name" | tr '[:upper:]' '[:lower:]' | sed 's/utf-8/utf8/')
    if ! grep -qx "$short" <<<"$have"; then
        missing+=("$name")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Generating the missing locales: ${missing[*]}" >&2
as_root="$(dirname "$0")/as-root.sh"
expressions=()
for name in "${missing[@]}"; do
    expressions+=(-e "s/^# *\(${name//./\\.} UTF-8\)$/\1/")
done
"$as_root" sed -i "${expressions[@]}" /etc/locale.gen
"$as_root" locale-gen
