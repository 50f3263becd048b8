#!/usr/bin/env bash
# The main job, end to end on this machine: build corvel-local and the stand-in
# developer service, start the stand-in with the example world, log in with a
# throw-away VANTLE_HOME, then generate a Go SDK from examples/petstore.yaml,
# validate the document and list the apps of the current space.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

# CORVEL_BUILD_DIR names an existing build to use as it is, without building.
if [[ -n "${CORVEL_BUILD_DIR:-}" ]]; then
  bin="$(cd "$CORVEL_BUILD_DIR" && pwd)"
else
  scripts/bootstrap.sh
  cmake --preset default >/dev/null
  cmake --build --preset default --target corvel-local corvel-devservice --parallel "${CORVEL_BUILD_JOBS:-2}" >/dev/null
  bin="$root/build/default"
fi
corvel="$bin/src/corvel/corvel-local"
devservice="$bin/tools/devservice/corvel-devservice"
# The build's port unless CORVEL_LOCAL_PORT names another; corvel-local reads it too.
port="${CORVEL_LOCAL_PORT:-$(sed -n 's/^CORVEL_LOCAL_PORT:[A-Z]*=//p' "$bin/CMakeCache.txt")}"
export CORVEL_LOCAL_PORT="$port"

source scripts/stand_in.sh

demo="$(mktemp -d "${TMPDIR:-/tmp}/corvel-demo.XXXXXX")"
stand_in_pid=""
cleanup() {
  if [[ -n "$stand_in_pid" ]]; then
    kill "$stand_in_pid" 2>/dev/null || true
    wait "$stand_in_pid" 2>/dev/null || true
  fi
  rm -rf "$demo"
}
trap cleanup EXIT

stand_in_start "$devservice" examples/fixture.json "$port" "$demo"
echo "corvel-devservice is serving examples/fixture.json on port $stand_in_port"

# The host CLI's login state: the demo user of demo-org, targeting the space dev.
export VANTLE_HOME="$demo/home"
export VANTLE_COLOR=false
stand_in_login "$VANTLE_HOME" "$port" examples/fixture.json
echo "Logged in as demo@example.com (org demo-org, space dev) in the throw-away VANTLE_HOME $VANTLE_HOME"

# What the host CLI runs for `vantle sdk <command> ...`.
sdk() {
  echo
  echo "\$ vantle sdk $*"
  "$corvel" "$@"
}

mkdir -p "$demo/sdk"  # the output directory must exist
sdk generate examples/petstore.yaml PetStore -f --go --unzip --output "$demo/sdk"
echo
echo "Files of the generated SDK:"
(cd "$demo/sdk" && find . -type f | sort | sed 's|^\./|  |')
echo
echo "Start of PetStore/client.go:"
head -n 25 "$demo/sdk/PetStore/client.go" | sed 's/^/  /'

sdk validate examples/petstore.yaml -f
sdk list
sdk list --url

echo
echo "Made: a Go SDK for the pet store API in $demo/sdk/PetStore (removed on exit),"
echo "a verdict on examples/petstore.yaml, and the listing of the apps of the space dev."
