#!/usr/bin/env bash
# Installs what corvel needs to build, test and benchmark, from Debian's packages,
# and only what is missing. With everything present it does nothing.
# usage: scripts/bootstrap.sh [PRESET]   (a preset of CMakePresets.json)
#   default, asan  what the machine's own builds need (the same without PRESET)
#   arm64          also the cross toolchain, the arm64 builds of the libraries
#                  and qemu-user, registered with binfmt_misc so that the arm64
#                  programs that tests start as child processes run too
#   windows        also MinGW-w64 (posix threads) and Wine, a deb-src entry for
#                  Debian's source packages, and the static libraries corvel.exe
#                  links, built from those sources (scripts/windows_deps.sh)
set -euo pipefail

preset="${1:-default}"
packages=(
  g++ cmake ninja-build pkg-config ccache
  libcurl4-openssl-dev nlohmann-json3-dev libyaml-dev libzip-dev zlib1g-dev
  libgtest-dev libgmock-dev libcpp-httplib-dev libssl-dev libbrotli-dev
  zip unzip openssl curl hyperfine time
  dpkg-dev file lintian codespell
)
if [[ "${CORVEL_FUZZ:-0}" == 1 ]]; then
  packages+=(clang libclang-rt-14-dev)
fi

foreign_arch=""
case "$preset" in
  default|asan) ;;
  arm64)
    foreign_arch=arm64
    packages+=(crossbuild-essential-arm64 qemu-user qemu-user-binfmt)
    # The libraries the build links, in their arm64 builds (headers-only
    # nlohmann-json is the same for every architecture).
    for p in libcurl4-openssl-dev libyaml-dev libzip-dev zlib1g-dev libgtest-dev libgmock-dev \
             libcpp-httplib-dev libssl-dev libbrotli-dev; do
      packages+=("$p:arm64")
    done
    ;;
  windows)
    packages+=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools wine64 wine
               autoconf automake libtool make)
    ;;
  *) echo "bootstrap: no such preset: $preset" >&2; exit 2 ;;
esac

sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi

# Registers qemu for arm64 programs with binfmt_misc, which machines without
# systemd (containers, CI) do not do when qemu-user-binfmt is installed. Tests
# start the arm64 builds of corvel and the stand-in as child processes, and
# only the kernel's binfmt_misc hands those to the emulator.
register_emulator() {
  local misc=/proc/sys/fs/binfmt_misc
  [[ -e "$misc/qemu-aarch64" ]] && return 0
  [[ -e "$misc/register" ]] || $sudo mount -t binfmt_misc binfmt_misc "$misc"
  # The file holds one register line, ":name:type:offset:magic:mask:interpreter:flags".
  grep -v '^#' /usr/lib/binfmt.d/qemu-aarch64.conf | $sudo tee "$misc/register" >/dev/null
}

# The static libraries of corvel.exe are built from Debian's source packages,
# which apt-get source fetches only with a deb-src entry for the machine's suite.
add_debian_sources() {
  if apt-cache showsrc libyaml 2>/dev/null | grep -q '^Version:'; then return 0; fi
  local suite
  suite="$(. /etc/os-release && echo "$VERSION_CODENAME")"
  local keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: %s\n' \
    http://deb.debian.org/debian "$suite $suite-updates" "$keyring" | $sudo tee /etc/apt/sources.list.d/corvel-deb-src.sources >/dev/null
  $sudo apt-get update -qq
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "bootstrap: installing ${missing[*]}"
  if [[ -n "$foreign_arch" ]] && ! dpkg --print-foreign-architectures | grep -qx "$foreign_arch"; then
    $sudo dpkg --add-architecture "$foreign_arch"
  fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# Every preset compiles through ccache (cmake/CompilerCache.cmake) into the
# user's cache, which must hold all of them at once for a second clone, CI's,
# to compile nothing again: about 0.2 GiB a preset with ccache's compression,
# and each commit built adds its changed objects. ccache's default bound
# (5 GiB) is raised to 8 GiB, room for many commits of every preset; a bound
# the user set stays.
if ccache --show-config 2>/dev/null | grep -q '^(default) max_size'; then
  ccache --max-size 8G >/dev/null
fi
if [[ "$preset" == arm64 ]]; then
  register_emulator
fi
if [[ "$preset" == windows ]]; then
  add_debian_sources
  "$(dirname "$0")/windows_deps.sh"
fi
