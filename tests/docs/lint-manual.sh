#!/bin/sh
# Lints the manual page with one formatter: any message at all fails the test, and a missing
# formatter skips it (status 77) instead of passing it unseen.
#   lint-manual.sh mandoc|groff PAGE
set -u
checker=$1
page=$2

case "$checker" in
    mandoc) command -v mandoc >/dev/null 2>&1 || { echo "mandoc is not installed"; exit 77; } ;;
    groff) command -v groff >/dev/null 2>&1 || { echo "groff is not installed"; exit 77; } ;;
    *) echo "usage: $0 mandoc|groff PAGE" >&2; exit 2 ;;
esac
[ -r "$page" ] || { echo "cannot read $page" >&2; exit 1; }

if [ "$checker" = mandoc ]; then
    messages=$(mandoc -T lint -W style "$page" 2>&1)
    status=$?
else
    # -ww: every warning groff has; -z: format without output, as man -l would.
    messages=$(groff -ww -z -t -man "$page" 2>&1)
    status=$?
fi

if [ -n "$messages" ]; then
    printf '%s\n' "$messages"
    exit 1
fi
exit "$status"
