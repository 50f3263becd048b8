#!/usr/bin/env bash
# Builds everything and runs the whole test suite through CTest.
# CORVEL_PRESET=asan runs it under the address and undefined-behaviour sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/bootstrap.sh
preset="${CORVEL_PRESET:-default}"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset" "$@"
