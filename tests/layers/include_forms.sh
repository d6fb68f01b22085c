#!/usr/bin/env bash
# Every quoted include of the program names its header as layer/file.h. A quoted include is
# looked for first beside the including file, where the layers' include folders do not reach, so
# "../shell/program.h" would get past them; this check refuses that form and any other.
#   include_forms.sh SOURCE_FOLDER 'LAYER|LAYER|...'
set -euo pipefail
layers=$2
found=$(grep -rn --include='*.cpp' --include='*.h' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$1" |
    grep -vE ":[[:space:]]*#[[:space:]]*include[[:space:]]*\"($layers)/[a-z0-9_]+\.h\"" || true)
if [ -n "$found" ]; then
    echo "includes that do not name a layer's header as layer/file.h:"
    echo "$found"
    exit 1
fi
