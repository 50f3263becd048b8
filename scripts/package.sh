#!/usr/bin/env bash
# Builds the Debian packages with CPack: corvel_<version>_<arch>.deb (the plugin)
# and corvel-devservice_<version>_<arch>.deb (the stand-in, its example world and
# corvel-local), the version being the project's (CMakeLists.txt).
# usage: scripts/package.sh [OUT_DIR]   (default build/packages)
# CORVEL_PRESET=arm64 builds and packages for Linux arm64 (corvel_<version>_arm64.deb).
# CORVEL_BUILD_DIR=<dir> packages an existing build as it is, without building.
set -euo pipefail
cd "$(dirname "$0")/.."
out="$(mkdir -p "${1:-build/packages}" && cd "${1:-build/packages}" && pwd)"

if [[ -n "${CORVEL_BUILD_DIR:-}" ]]; then
  bin="$(cd "$CORVEL_BUILD_DIR" && pwd)"
else
  preset="${CORVEL_PRESET:-default}"
  scripts/bootstrap.sh "$preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target corvel corvel-local corvel-devservice corvel_package_files >/dev/null
  bin="$PWD/build/$preset"
fi
# CPack's own working files stay out of the output folder.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
(cd "$work" && cpack --config "$bin/CPackConfig.cmake" -B "$work" >/dev/null)
mv "$work"/*.deb "$out"/
ls "$out"/*.deb
