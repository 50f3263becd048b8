#!/usr/bin/env bash
# Start-up time of the paths that make no request, against a C++ hello world,
# in one hyperfine run: the handshake, a command's help, a not-logged-in failure.
# corvel runs as the host installs it: a copy of the executable alone in a folder.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build/default}
cmake --build "$build" --target corvel hello_world >/dev/null

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/plugin"
cp "$build/src/corvel/corvel" "$home/plugin/corvel"
corvel="$home/plugin/corvel"
export VANTLE_HOME="$home" VANTLE_COLOR=false
"$corvel" SendMetadata >/dev/null   # creates the default files once

hyperfine -N --warmup 20 --min-runs 200 --export-markdown "${1:-/dev/stdout}" \
  -n hello_world "$build/benchmarks/hello_world" \
  -n SendMetadata "$corvel SendMetadata" \
  -n "generate help" "$corvel generate help" \
  -n "list (not logged in)" "$corvel list" \
  --ignore-failure
