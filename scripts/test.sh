#!/usr/bin/env bash
# Builds and runs every test: the C++ tests (normal build, then the ASan+UBSan
# build) and the game server's tests. Installs what it needs first.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/bootstrap.sh
. scripts/node-env.sh
jobs=${TAMARIND_JOBS:-$(nproc)}  # parallel build and test jobs

step() { printf '\n==== %s\n' "$*"; }

# The C++ tests also talk to the real game server, so its dependencies come first.
step "Game server dependencies"
bash server/scripts/install.sh

preset=default
[ "${CI:-}" = "true" ] && preset=ci
step "C++ build ($preset)"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$jobs"
step "C++ tests ($preset)"
ctest --preset "$preset" -j "$jobs"

if [ "${TAMARIND_SKIP_SANITIZE:-}" != "1" ]; then
  step "C++ build (sanitize)"
  cmake --preset sanitize >/dev/null
  cmake --build --preset sanitize -j "$jobs"
  step "C++ tests (sanitize)"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --preset sanitize -j "$jobs"
fi

step "Content check"
"build/$preset/tools/tamarind-data" check content/Data/*.json

if [ -f server/scripts/test.sh ]; then
  step "Game server tests"
  bash server/scripts/test.sh
fi
step "All tests passed"
