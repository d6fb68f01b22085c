#!/usr/bin/env bash
# Installs axe-core, the accessibility checker the catalogue's browser tests run on every page,
# from the npm registry into FOLDER (default build-axe), when it is not there yet:
#   install-axe.sh [FOLDER]
# The version is pinned, so every machine checks by the same rules.
set -euo pipefail
cd "$(dirname "$0")/.."
folder=${1:-build-axe}
version=4.10.2
if [ -f "$folder/node_modules/axe-core/axe.min.js" ] &&
    grep -q "\"version\": \"$version\"" "$folder/node_modules/axe-core/package.json"; then
    exit 0
fi
if ! command -v npm >/dev/null; then
    scripts/install-deps.sh axe
fi
mkdir -p "$folder"
echo "Installing axe-core $version from the npm registry into $folder" >&2
npm install --prefix "$folder" --no-audit --no-fund --silent "axe-core@$version" >/dev/null
