#!/usr/bin/env bash
# Brings the catalogues up to date with the messages the sources mark (tr, trPlural): the template
# is made from every source file and each po/LANGUAGE.po merged with it, new messages empty and
# changed ones marked fuzzy for the translator. Sorted, without source lines, so that the
# catalogue changes only where a message did.
#   scripts/update-translations.sh [SOURCE-ROOT]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"
template=$(mktemp --suffix=.pot)
trap 'rm -f "$template"' EXIT
scripts/extract-messages.sh "$root" "$template"
for catalogue in po/*.po; do
    msgmerge --quiet --update --backup=none --sort-output --no-location --no-wrap \
        "$catalogue" "$template"
    # Messages the sources no longer have go; the template's date would change the catalogue at
    # every run.
    msgattrib --no-obsolete --no-wrap --sort-output --output-file="$catalogue" "$catalogue"
    sed -i '/^"POT-Creation-Date: /d' "$catalogue"
done
