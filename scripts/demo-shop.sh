#!/usr/bin/env bash
# Makes the demo shop in FOLDER (new or empty) with the program's own `merlanto demo`: thirty
# movies, twelve games and ten members, some of them rented, and three weeks of history dated back
# from today. A folder that holds a shop's files already is refused and left as it was. The
# catalogue's screenshot is made on it.
#   demo-shop.sh MERLANTO FOLDER
set -euo pipefail
exec "$(realpath "$1")" demo "$2"
