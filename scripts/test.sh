#!/usr/bin/env bash
# Builds everything and runs the whole test suite through CTest.
# CORVEL_PRESET=asan runs it under the address and undefined-behaviour sanitizers;
# CORVEL_PRESET=arm64 cross-builds for Linux arm64 and runs it under qemu-user.
set -euo pipefail
cd "$(dirname "$0")/.."

preset="${CORVEL_PRESET:-default}"
scripts/bootstrap.sh "$preset"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset" "$@"
