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
port="$(sed -n 's/^CORVEL_LOCAL_PORT:[A-Z]*=//p' "$bin/CMakeCache.txt")"

demo="$(mktemp -d "${TMPDIR:-/tmp}/corvel-demo.XXXXXX")"
service_pid=""
cleanup() {
  if [[ -n "$service_pid" ]]; then
    kill "$service_pid" 2>/dev/null || true
    wait "$service_pid" 2>/dev/null || true
  fi
  rm -rf "$demo"
}
trap cleanup EXIT

# The stand-in prints its port once it accepts connections.
"$devservice" --fixture examples/fixture.json --port "$port" >"$demo/devservice.out" 2>"$demo/devservice.err" &
service_pid=$!
for _ in $(seq 1 100); do
  [[ -s "$demo/devservice.out" ]] && break
  if ! kill -0 "$service_pid" 2>/dev/null; then
    echo "corvel-devservice did not start:" >&2
    cat "$demo/devservice.err" >&2
    exit 1
  fi
  sleep 0.1
done
[[ -s "$demo/devservice.out" ]] || { echo "corvel-devservice did not start in time" >&2; exit 1; }
echo "corvel-devservice is serving examples/fixture.json on port $(head -n1 "$demo/devservice.out")"

# The host CLI's login state: the demo user of demo-org, targeting the space dev.
export VANTLE_HOME="$demo/home"
export VANTLE_COLOR=false
token="$(sed -n 's/.*"token": "\(eyJ[^"]*\)".*/\1/p' examples/fixture.json | head -n1)"
mkdir -p "$VANTLE_HOME/.vantle/.cf"
cat >"$VANTLE_HOME/.vantle/config.json" <<JSON
{
  "Region": "us-south",
  "IAMToken": "Bearer $token",
  "IAMRefreshToken": "demo-iam-refresh-token",
  "Locale": "en_US"
}
JSON
cat >"$VANTLE_HOME/.vantle/.cf/config.json" <<JSON
{
  "ConfigVersion": 3,
  "Target": "http://api.ng.localhost:$port",
  "APIVersion": "2.75.0",
  "AuthorizationEndpoint": "http://uaa.localhost:$port",
  "UaaEndpoint": "http://uaa.localhost:$port",
  "AccessToken": "bearer $token",
  "RefreshToken": "demo-uaa-refresh-token",
  "OrganizationFields": {"GUID": "3f1e2d3c-4b5a-4968-8776-a5b4c3d2e1f0", "Name": "demo-org"},
  "SpaceFields": {"GUID": "0e1d2c3b-dev0-4000-8000-000000000001", "Name": "dev"},
  "Locale": "en_US"
}
JSON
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
