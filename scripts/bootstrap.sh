#!/usr/bin/env bash
# Installs what corvel needs to build, test and benchmark, from Debian's packages,
# and only what is missing. With everything present it does nothing.
# usage: scripts/bootstrap.sh [PRESET]   (a preset of CMakePresets.json)
#   default, asan  what the machine's own builds need (the same without PRESET)
#   arm64          also the cross toolchain, the arm64 builds of the libraries
#                  and qemu-user, registered with binfmt_misc so that the arm64
#                  programs that tests start as child processes run too
set -euo pipefail

preset="${1:-default}"
packages=(
  g++ cmake ninja-build pkg-config
  libcurl4-openssl-dev nlohmann-json3-dev libyaml-dev libzip-dev zlib1g-dev
  libgtest-dev libgmock-dev libcpp-httplib-dev libssl-dev libbrotli-dev
  zip unzip openssl curl hyperfine time
  dpkg-dev file lintian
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
if [[ "$preset" == arm64 ]]; then
  register_emulator
fi
