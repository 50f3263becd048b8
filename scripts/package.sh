#!/usr/bin/env bash
# Builds the Debian packages with CPack: corvel_<version>_<arch>.deb (the plugin)
# and corvel-devservice_<version>_<arch>.deb (the stand-in, its example world and
# corvel-local), the version being the project's (CMakeLists.txt).
# usage: scripts/package.sh [OUT_DIR]   (default build/packages)
# CORVEL_PRESET=arm64 builds and packages for Linux arm64 (corvel_<version>_arm64.deb).
# CORVEL_PRESET=windows makes corvel-<version>-windows-x86_64.zip instead: corvel.exe,
# the licence texts of the libraries linked into it, and a README.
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
  if [[ "$preset" == windows ]]; then
    cmake --build --preset "$preset" --target corvel >/dev/null
  else
    cmake --build --preset "$preset" --target corvel corvel-local corvel-devservice corvel_package_files >/dev/null
  fi
  bin="$PWD/build/$preset"
fi
if [[ "${CORVEL_PRESET:-}" == windows ]]; then
  version="$(sed -n 's/^project(corvel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
  deps="${CORVEL_DEPS_CACHE:-$HOME/.cache/corvel/windows-deps}/x86_64-w64-mingw32"
  name="corvel-$version-windows-x86_64"
  stage="$(mktemp -d)"
  trap 'rm -rf "$stage"' EXIT
  mkdir -p "$stage/$name/licenses"
  cp "$bin/src/corvel/corvel.exe" "$stage/$name/"
  x86_64-w64-mingw32-strip "$stage/$name/corvel.exe"
  cp "$deps"/licenses/*.txt "$stage/$name/licenses/"
  # Linked in as well: MinGW-w64's C runtime and threads, GCC's C++ runtime
  # (under its runtime library exception) and the header-only JSON library.
  cp /usr/share/doc/mingw-w64-common/copyright "$stage/$name/licenses/mingw-w64-runtime.txt"
  cp /usr/share/doc/gcc-mingw-w64-base/copyright "$stage/$name/licenses/gcc-runtime.txt"
  cp /usr/share/doc/nlohmann-json3-dev/copyright "$stage/$name/licenses/nlohmann-json.txt"
  cp packaging/windows/README.txt "$stage/$name/README.txt"
  cp LICENSE "$stage/$name/LICENSE.txt"
  rm -f "$out/$name.zip"
  (cd "$stage" && zip -qr -X "$out/$name.zip" "$name")
  ls "$out/$name.zip"
  exit 0
fi
# CPack's own working files stay out of the output folder.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
(cd "$work" && cpack --config "$bin/CPackConfig.cmake" -B "$work" >/dev/null)
mv "$work"/*.deb "$out"/
ls "$out"/*.deb
