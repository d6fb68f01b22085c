#!/usr/bin/env bash
# scripts/install-deps.sh as root, as a user who may use sudo, as one who may not and as one
# without sudo at all, on a machine that lacks some packages. dpkg-query, apt-get, sudo and id
# are stand-ins on a PATH that holds nothing else, so nothing is installed and the real sudo of
# the machine, if any, is never found.
#   install-deps-test.sh SOURCE_DIR
set -uo pipefail
script=$(realpath "$1")/scripts/install-deps.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

tools=$work/tools
mkdir -p "$tools"
for tool in bash env grep dirname cat rm; do
    ln -s "$(command -v "$tool")" "$tools/$tool"
done
# Installed packages are the lines of $STUB_DIR/installed.
cat >"$tools/dpkg-query" <<'STUB'
#!/bin/bash
package=${!#}
grep -qxF "$package" "$STUB_DIR/installed" && printf 'install ok installed'
exit 0
STUB
# Every call is logged, with "sudo" before it when it came through sudo; with
# $STUB_DIR/fail-once present the first install fails, as with stale package lists.
cat >"$tools/apt-get" <<'STUB'
#!/bin/bash
echo "${VIA_SUDO:+sudo }apt-get $*" >>"$STUB_DIR/apt.log"
if [ "$1" = install ] && [ -e "$STUB_DIR/fail-once" ]; then
    rm "$STUB_DIR/fail-once"
    exit 100
fi
exit 0
STUB
cat >"$tools/id" <<'STUB'
#!/bin/bash
case "$1" in
    -u) cat "$STUB_DIR/uid" ;;
    -un) echo shopkeeper ;;
esac
STUB
# sudo -v succeeds when $STUB_DIR/sudo-allowed exists; sudo -- COMMAND runs it, marked.
cat >"$work/sudo" <<'STUB'
#!/bin/bash
[ -e "$STUB_DIR/sudo-allowed" ] || { echo "Sorry, user shopkeeper may not run sudo." >&2; exit 1; }
[ "$1" = -v ] && exit 0
[ "$1" = -- ] && shift
VIA_SUDO=1 exec "$@"
STUB
chmod +x "$tools"/* "$work/sudo"

# name | uid | sudo: none, allowed, refused | installed | first install fails | purposes |
# status | apt-get calls, ';' between | text the output must hold
cases=(
    "all there|1000|none|g++ make cmake ninja-build pkg-config gettext libncurses-dev libcli11-dev libcpp-httplib-dev nlohmann-json3-dev libpq-dev libxxhash-dev|no|run|0||"
    "root installs directly|0|none|g++ make cmake ninja-build pkg-config gettext libcli11-dev libcpp-httplib-dev libpq-dev libxxhash-dev|no|run|0|apt-get install -y libncurses-dev nlohmann-json3-dev|Installing the missing Debian packages: libncurses-dev nlohmann-json3-dev"
    "user with sudo|1000|allowed|g++ make cmake ninja-build pkg-config gettext libcli11-dev libcpp-httplib-dev libpq-dev libxxhash-dev|no|run|0|sudo apt-get install -y libncurses-dev nlohmann-json3-dev|Running with sudo: apt-get install -y libncurses-dev nlohmann-json3-dev"
    "user without sudo|1000|none|g++ make cmake ninja-build pkg-config gettext libcli11-dev libcpp-httplib-dev libpq-dev libxxhash-dev|no|run|1||Run it as root:  apt-get install -y libncurses-dev nlohmann-json3-dev"
    "user refused by sudo|1000|refused|g++ make cmake ninja-build pkg-config gettext libcli11-dev libcpp-httplib-dev libpq-dev libxxhash-dev|no|run|1||Run it as root:  apt-get install -y libncurses-dev nlohmann-json3-dev"
    "stale package lists, with sudo|1000|allowed|g++ make cmake ninja-build pkg-config gettext libcli11-dev libcpp-httplib-dev libncurses-dev libpq-dev libxxhash-dev|yes|run|0|sudo apt-get install -y nlohmann-json3-dev;sudo apt-get update;sudo apt-get install -y nlohmann-json3-dev|"
    "stale package lists, as root|0|none|g++ make cmake ninja-build pkg-config gettext libcli11-dev libcpp-httplib-dev libncurses-dev libpq-dev libxxhash-dev|yes|run|0|apt-get install -y nlohmann-json3-dev;apt-get update;apt-get install -y nlohmann-json3-dev|"
    "the tests bring tmux|0|none|g++ make cmake ninja-build pkg-config gettext libncurses-dev libcli11-dev libcpp-httplib-dev nlohmann-json3-dev libgtest-dev libgmock-dev ncurses-term mandoc groff-base dpkg-dev file lintian chromium chromium-driver locales poppler-utils libpq-dev libxxhash-dev postgresql|no|run test|0|apt-get install -y tmux|"
    "the format check alone|0|none||no|format|0|apt-get install -y clang-format|"
    "an unknown purpose|0|none||no|run tests|2||unknown purpose 'tests'"
    "no purpose|0|none||no||2||usage:"
)

for entry in "${cases[@]}"; do
    IFS='|' read -r name uid sudo installed fail_once purposes status calls text <<<"$entry"
    stub=$work/case
    rm -rf "$stub"
    mkdir -p "$stub/bin"
    echo "$uid" >"$stub/uid"
    tr ' ' '\n' <<<"$installed" >"$stub/installed"
    : >"$stub/apt.log"
    [ "$fail_once" = yes ] && touch "$stub/fail-once"
    [ "$sudo" = none ] || cp "$work/sudo" "$stub/bin/sudo"
    [ "$sudo" = allowed ] && touch "$stub/sudo-allowed"
    # shellcheck disable=SC2086  # the purposes are separate words
    output=$(env -i PATH="$stub/bin:$tools" STUB_DIR="$stub" bash "$script" $purposes 2>&1 </dev/null)
    got=$?
    expected_log=$(tr ';' '\n' <<<"$calls")
    problems=()
    [ "$got" -eq "$status" ] || problems+=("status $got, expected $status")
    [ "$(cat "$stub/apt.log")" = "$expected_log" ] ||
        problems+=("apt-get calls: '$(tr '\n' ';' <"$stub/apt.log")', expected '$calls'")
    [ -z "$text" ] || [[ "$output" == *"$text"* ]] || problems+=("output lacks '$text'")
    if [ ${#problems[@]} -ne 0 ]; then
        echo "FAIL: $name (uid $uid, sudo $sudo, purposes '$purposes'):"
        printf '  %s\n' "${problems[@]}"
        printf '  output: %s\n' "$output"
        failures=$((failures + 1))
    fi
done

# make test asks for what the tests need and nothing that only check-format, tidy or bench use.
: >"$stub/installed"
: >"$stub/apt.log"
echo 0 >"$stub/uid"
env -i PATH="$stub/bin:$tools" STUB_DIR="$stub" bash "$script" run test >/dev/null 2>&1 </dev/null
for only_elsewhere in clang-format clang-tidy libbenchmark-dev xvfb; do
    if grep -qw -- "$only_elsewhere" "$stub/apt.log"; then
        echo "FAIL: make test's packages include $only_elsewhere"
        failures=$((failures + 1))
    fi
done

if [ "$failures" -ne 0 ]; then
    echo "$failures of $((${#cases[@]} + 1)) checks failed"
    exit 1
fi
echo "${#cases[@]} cases and the test packages' check passed"
