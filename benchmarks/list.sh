#!/usr/bin/env bash
# `sdk list` of a space with 200 started applications against corvel-devservice,
# and its floor: the very requests that run made, replayed by one curl process
# that keeps its connections.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build/default}
apps=${APPS:-200}
cmake --build "$build" --target corvel-local corvel-devservice >/dev/null
# The build's port unless CORVEL_LOCAL_PORT names another; corvel-local reads it too.
port=${CORVEL_LOCAL_PORT:-$(sed -n 's/^CORVEL_LOCAL_PORT:[A-Z]*=//p' "$build/CMakeCache.txt")}
port=${port:-47080}
export CORVEL_LOCAL_PORT="$port"

work=$(mktemp -d)
service=""
cleanup() {
  if [[ -n $service ]]; then kill "$service" 2>/dev/null || true; wait "$service" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
python3 benchmarks/make_list_fixture.py "$work" "$apps" "$port"
# The document checks go to the applications' routes over HTTPS; the stand-in's
# certificate is trusted by neither client, as the check fails for both alike.
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=apps.localhost" \
  -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null

"$build/tools/devservice/corvel-devservice" --fixture "$work/fixture.json" --port "$port" \
  --tls-cert "$work/cert.pem" --tls-key "$work/key.pem" --tls-port 0 --log "$work/requests.log" \
  >"$work/ports" 2>"$work/service.err" &
service=$!
for _ in $(seq 100); do [[ $(wc -l <"$work/ports") -ge 2 ]] && break; sleep 0.1; done
tls_port=$(sed -n 2p "$work/ports")
[[ -n $tls_port ]] || { cat "$work/service.err" >&2; exit 1; }

export VANTLE_HOME="$work/home" HOME="$work/home" VANTLE_COLOR=false
# One run to check the listing and to record the requests it makes.
"$build/src/corvel/corvel-local" list >"$work/listing.txt"
rows=$(grep -c '^app-' "$work/listing.txt" || true)
echo "corvel listed $rows applications; requests that reached the stand-in: $(wc -l <"$work/requests.log")"
python3 benchmarks/curl_floor.py "$work/requests.log" "$work/fixture.json" "$tls_port" >"$work/floor.cfg"
echo "floor: $(grep -c '^url' "$work/floor.cfg") requests in one curl process"

hyperfine -N --warmup 2 --runs "${RUNS:-15}" --ignore-failure --export-markdown "${1:-/dev/stdout}" \
  -n "corvel list ($apps apps)" "$build/src/corvel/corvel-local list" \
  -n "curl, same requests" "curl --silent --config $work/floor.cfg"
