#!/usr/bin/env bash
# Every message the sources mark for translation has its translation in the catalogue, none of
# them fuzzy, and each translation shows the same values ({1}, {2}...) as its message; msgfmt
# accepts the catalogue with its checks.
#   catalogue-complete.sh SOURCE-ROOT CATALOGUE.po
set -euo pipefail
root=$1
catalogue=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

"$root/scripts/extract-messages.sh" "$root" "$scratch/merlanto.pot"
msgfmt --check --output-file=/dev/null "$catalogue"
# msgcmp counts an untranslated or a fuzzy entry as missing.
if ! msgcmp "$catalogue" "$scratch/merlanto.pot" 2>"$scratch/missing"; then
    echo "Messages without a translation in $catalogue (scripts/update-translations.sh adds them):"
    grep -E 'msgid|this message' "$scratch/missing" | head -40
    exit 1
fi

# One entry a line (msgid, msgid_plural, msgstr, msgstr[N]), then the placeholders compared.
msgattrib --no-obsolete --no-wrap --translated "$catalogue" >"$scratch/flat.po"
awk '
    function holders(text,    found, rest) {
        found = ""
        rest = text
        while (match(rest, /\{[1-9]\}/)) {
            found = found substr(rest, RSTART, RLENGTH)
            rest = substr(rest, RSTART + RLENGTH)
        }
        return found
    }
    function sorted(list,    n, i, j, parts, t, out) {
        n = split(list, parts, "}")
        for (i = 1; i < n; i++) for (j = i + 1; j < n; j++) if (parts[j] < parts[i]) { t = parts[i]; parts[i] = parts[j]; parts[j] = t }
        out = ""
        for (i = 1; i < n; i++) out = out parts[i] "}"
        return out
    }
    /^msgid "/ { id = $0; want = sorted(holders($0)); next }
    /^msgid_plural "/ { next }
    /^msgstr(\[[0-9]\])? "/ {
        if (id == "msgid \"\"") next
        got = sorted(holders($0))
        # A singular form may leave the count out ("un registro" for "{1} record").
        if (got != want && !($0 ~ /^msgstr\[0\]/ && index(want, got) > 0)) {
            print "different values in the translation of " id ": " $0
            bad = 1
        }
    }
    END { exit bad }
' "$scratch/flat.po"
