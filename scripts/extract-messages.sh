#!/usr/bin/env bash
# Writes the template of every message the sources mark for translation to FILE: tr, trPlural,
# toTranslate (translated where shown), and counted (a count with its singular and plural).
#   scripts/extract-messages.sh SOURCE-ROOT FILE
set -euo pipefail
cd "$1"
find src -name '*.cpp' -o -name '*.h' | LC_ALL=C sort |
    xgettext --files-from=- --output="$2" --language=C++ --from-code=UTF-8 \
        --keyword= --keyword=tr --keyword=trPlural:1,2 --keyword=toTranslate --keyword=counted:2,3 --add-comments=TRANSLATORS: \
        --sort-output --no-location --no-wrap --package-name=merlanto --foreign-user \
        --msgid-bugs-address=merlanto@localhost
