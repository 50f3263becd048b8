#!/usr/bin/env bash
# Installs what corvel needs to build, test and benchmark, from Debian's packages,
# and only what is missing. With everything present it does nothing.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libcurl4-openssl-dev nlohmann-json3-dev libyaml-dev libzip-dev zlib1g-dev
  libgtest-dev libgmock-dev libcpp-httplib-dev libssl-dev libbrotli-dev
  zip unzip openssl curl hyperfine time
  dpkg-dev file
)
if [[ "${CORVEL_FUZZ:-0}" == 1 ]]; then
  packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "bootstrap: installing ${missing[*]}"
sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
