#!/usr/bin/env bash
# Builds everything and runs the whole test suite through CTest.
# CORVEL_PRESET=asan runs it under the address and undefined-behaviour sanitizers;
# CORVEL_PRESET=arm64 cross-builds for Linux arm64 and runs it under qemu-user;
# CORVEL_PRESET=windows cross-builds corvel.exe and its tests with MinGW-w64 and
# runs them under Wine, the commands against a native stand-in.
set -euo pipefail
cd "$(dirname "$0")/.."

preset="${CORVEL_PRESET:-default}"
scripts/bootstrap.sh "$preset"
# Comments and messages are spelt right (.codespellrc says where and which
# words of the domain are meant); checked once, with the default preset.
if [[ "$preset" == default ]]; then
  codespell
fi
# CORVEL_TEST_FOLDERS (a list separated by ';') narrows the suite to those
# folders of tests/; unset, the whole suite is built and run.
cmake --preset "$preset" -DCORVEL_TEST_FOLDERS="${CORVEL_TEST_FOLDERS:-}" >/dev/null
cmake --build --preset "$preset"
if [[ "$preset" == windows ]]; then
  # The Windows commands run against the stand-in of a native build and are
  # compared with its corvel-local (tests/wine).
  cmake --preset default >/dev/null
  cmake --build --preset default --target corvel-local corvel-devservice
  # Wine's services must run before ctest pipes a test program's output, or the
  # test discovery can hang: the server stays up, one program starts them.
  export WINEDEBUG=-all
  wineserver -p || true  # fails when one already runs, which is as good
  wine cmd /c exit >/dev/null 2>&1 || true
  # Now and then Wine ends a test program before it starts, with no output at
  # all; the windows test preset runs a failed test once more, so that such a
  # start is told from a failure, which fails twice.
fi
ctest --preset "$preset" "$@"
