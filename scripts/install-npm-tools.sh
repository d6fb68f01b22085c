#!/usr/bin/env bash
# Installs the front-end test tools the browser tests use from the npm registry (axe-core, for the
# accessibility checks of the pages) into .npm-tools/ of the source tree, when they are missing.
# The versions are pinned, so every machine checks with the same rules.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tools=$root/.npm-tools
if [ -f "$tools/node_modules/axe-core/axe.min.js" ]; then
    exit 0
fi
if ! command -v npm >/dev/null 2>&1; then
    echo "npm is missing (scripts/install-deps.sh test installs it)" >&2
    exit 1
fi
mkdir -p "$tools"
echo "Installing axe-core from the npm registry into $tools" >&2
npm install --prefix "$tools" --no-audit --no-fund --silent axe-core@4.10.3
