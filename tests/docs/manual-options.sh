#!/usr/bin/env bash
# The manual page against the program it describes: every option that `merlanto --help` lists
# is in OPTIONS, every subcommand it lists is in the SYNOPSIS with each option its own --help
# lists, and the sections a reader looks for are there.
#   manual-options.sh PAGE MERLANTO
set -uo pipefail
page=$1
merlanto=$2
command -v mandoc >/dev/null 2>&1 || { echo "mandoc is not installed"; exit 77; }
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The page as a reader sees it, without the overstriking of bold and underlined text.
text=$(mandoc -T ascii -O width=200 "$page" | sed 's/.\x08//g')
# One section: from its heading (a line of its own at the margin) to the next heading.
section() { awk -v name="$1" '/^[A-Z][A-Z ]*$/ { inside = ($0 == name); next } inside' <<<"$text"; }
# The options of one --help text: the words starting with a dash at the start of its lines.
options_of() { grep -oE '^  -[^ ]+' <<<"$1" | tr ',' '\n' | sed 's/^ *//' | grep '^-'; }

for heading in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" FILES BUGS AUTHORS "SEE ALSO"; do
    grep -qx "$heading" <<<"$text" || fail "no section $heading"
done

help=$("$merlanto" --help) || fail "merlanto --help failed"
options=$(section OPTIONS)
# An option as a word of its own: -h is not found inside --help.
names() { grep -qE -- "(^|[^-[:alnum:]])$1([^-[:alnum:]]|\$)" <<<"$2"; }
for option in $(options_of "$help"); do
    names "$option" "$options" || fail "OPTIONS does not name $option"
done

synopsis=$(section SYNOPSIS)
subcommands=$(sed -n '/^Subcommands:/,/^$/p' <<<"$help" | awk 'NR > 1 && NF { print $1 }')
[ -n "$subcommands" ] || fail "merlanto --help lists no subcommands"
for subcommand in $subcommands; do
    grep -qE "merlanto $subcommand( |$)" <<<"$synopsis" || fail "SYNOPSIS lacks merlanto $subcommand"
    sub_help=$("$merlanto" "$subcommand" --help) || fail "merlanto $subcommand --help failed"
    for option in $(options_of "$sub_help"); do
        names "$option" "$text" || fail "the page does not name $subcommand's $option"
    done
done

[ "$failures" -eq 0 ] || exit 1
echo "every option and subcommand of merlanto --help is in the page"
