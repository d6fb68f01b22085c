#!/usr/bin/env bash
# The program keeps no state outside its objects: no library of it defines a writable variable
# at namespace scope or as a static class member. The one exception is the state the signal
# handlers share with the program (namespace merlanto::signals), which an async-signal-safe
# handler can only reach that way. Function-local statics and what the libraries the program
# uses define for themselves are not the program's own variables and are left to the static
# checks. A fast stand-in for clang-tidy's check, read from the built libraries: it sees what
# lands in writable memory, so a constant built at run time (a const std::string) counts too;
# make such a constant constexpr.
#   mutable_globals.sh LIBRARY...
set -euo pipefail
found=$(
    for library in "$@"; do
        # sysv format: name|value|class|type|size|line|section; the name may hold '|' itself.
        nm -f sysv -C --defined-only "$library" 2>/dev/null | awk -F'|' -v library="$(basename "$library")" '
            NF >= 7 {
                section = $NF; type = $(NF - 3)
                gsub(/ /, "", section); gsub(/ /, "", type)
                name = $1
                for (i = 2; i <= NF - 6; ++i) name = name "|" $i
                sub(/ +$/, "", name)
                if (type != "OBJECT" && type != "TLS") next
                if (section !~ /^\.(bss|data|tbss|tdata)/ || section ~ /^\.data\.rel\.ro/) next
                if (name ~ /^guard variable for /) next
                if (name !~ /^merlanto::/ && (name ~ /::/ || name ~ /^(_|\.|DW\.ref)/)) next
                if (name ~ /^merlanto::signals::/) next
                bare = name; gsub(/\(anonymous namespace\)/, "", bare)
                if (bare ~ /\)( const)?(::|\[)/) next
                print library ": " name
            }'
    done | sort -u
)
if [ -n "$found" ]; then
    echo "writable variables at namespace scope or static in a class (keep such state in an object):"
    echo "$found"
    exit 1
fi
