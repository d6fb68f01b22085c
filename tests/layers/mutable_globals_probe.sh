#!/usr/bin/env bash
# The check of mutable_globals.sh on a library made for it: it names every kind of writable
# variable kept outside an object, and nothing the program may keep (constants, the signal
# handlers' state, a function's own static).
#   mutable_globals_probe.sh COMPILER CHECK_SCRIPT WORK_FOLDER
set -euo pipefail
compiler=$1 check=$2 work=$3
mkdir -p "$work"
cat > "$work/probe.cpp" <<'SOURCE'
#include <array>
#include <memory>
namespace merlanto {
int openCount;
struct Shelf {
    static int size;
};
int Shelf::size = 3;
namespace {
std::unique_ptr<int> hidden;
}
int* touchHidden() { return hidden.get(); }
inline int shared = 4;
int* touchShared() { return &shared; }
thread_local int perThread = 1;
int* touchPerThread() { return &perThread; }
constexpr std::array<int, 3> kSizes = {1, 2, 3};
const int* touchSizes() { return kSizes.data(); }
int* counterOfCalls() {
    static int calls = 0;
    return &calls;
}
namespace signals {
namespace {
int flag = 0;
}
int* touchFlag() { return &flag; }
}  // namespace signals
}  // namespace merlanto
SOURCE
"$compiler" -std=c++20 -c "$work/probe.cpp" -o "$work/probe.o"
status=0
found=$("$check" "$work/probe.o") || status=$?
listed=$(printf '%s\n' "$found" | sed -n 's/^probe.o: //p' | sort | tr '\n' ' ')
expected="merlanto::(anonymous namespace)::hidden merlanto::Shelf::size merlanto::openCount merlanto::perThread merlanto::shared "
if [ "$status" -ne 1 ] || [ "$listed" != "$expected" ]; then
    echo "expected status 1 and: $expected"
    echo "got status $status and: $listed"
    exit 1
fi
