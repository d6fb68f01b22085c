#!/usr/bin/env bash
# Runs one command as root: directly when already root, otherwise through sudo, saying so first.
# When neither can be (no sudo, or sudo refuses this user), it runs nothing, prints the command
# for the user to run as root and fails with status 126.
#   as-root.sh [--unless-writable DIR] COMMAND [ARGUMENT...]
# With --unless-writable the command runs as the user when DIR, or the nearest folder above it
# that exists, is writable: installing under a prefix of one's own needs no root.
set -euo pipefail

if [ "${1:-}" = --unless-writable ]; then
    folder=$2
    shift 2
    while [ ! -e "$folder" ] && [ "$folder" != / ] && [ "$folder" != . ]; do
        folder=$(dirname "$folder")
    done
    if [ -w "$folder" ]; then
        exec "$@"
    fi
fi

if [ $# -eq 0 ]; then
    echo "usage: $0 [--unless-writable DIR] COMMAND [ARGUMENT...]" >&2
    exit 2
fi

if [ "$(id -u)" -eq 0 ]; then
    exec "$@"
fi

# sudo -v asks for the password once (or not at all) and fails when this user may not use sudo.
if command -v sudo >/dev/null 2>&1 && sudo -v; then
    echo "Running with sudo: $*" >&2
    exec sudo -- "$@"
fi

echo "This needs root, and sudo is not available to $(id -un)." >&2
echo "Run it as root:  $*" >&2
exit 126
