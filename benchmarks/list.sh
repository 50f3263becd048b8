#!/usr/bin/env bash
# `sdk list` of a space with 200 started applications against corvel-devservice
# at a latency of 0 and 20 ms per answer (LATENCIES), each against its floor:
# the very requests that run made, replayed one after another by one curl
# process that keeps its connections. Then the CPU time per application at
# latency 0, from /usr/bin/time (user + system).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build/default}
apps=${APPS:-200}
out=${1:-/dev/stdout}
cmake --build "$build" --target corvel-local corvel-devservice >/dev/null
# The build's port unless CORVEL_LOCAL_PORT names another; corvel-local reads it too.
port=${CORVEL_LOCAL_PORT:-$(sed -n 's/^CORVEL_LOCAL_PORT:[A-Z]*=//p' "$build/CMakeCache.txt")}
port=${port:-47080}
export CORVEL_LOCAL_PORT="$port"
corvel="$build/src/corvel/corvel-local"

work=$(mktemp -d)
service=""
stop_service() {
  if [[ -n $service ]]; then kill "$service" 2>/dev/null || true; wait "$service" 2>/dev/null || true; fi
  service=""
}
cleanup() {
  stop_service
  rm -rf "$work"
}
trap cleanup EXIT
python3 benchmarks/make_list_fixture.py "$work" "$apps" "$port"
# The document checks go to the applications' routes over HTTPS; the stand-in's
# certificate is trusted by neither client, as the check fails for both alike.
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=apps.localhost" \
  -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null

start_service() {  # LATENCY_MS
  rm -f "$work/requests.log" "$work/ports"
  "$build/tools/devservice/corvel-devservice" --fixture "$work/fixture.json" --port "$port" --latency "$1" \
    --tls-cert "$work/cert.pem" --tls-key "$work/key.pem" --tls-port 0 --log "$work/requests.log" \
    >"$work/ports" 2>"$work/service.err" &
  service=$!
  for _ in $(seq 100); do [[ -s $work/ports && $(wc -l <"$work/ports") -ge 2 ]] && break; sleep 0.1; done
  tls_port=$(sed -n 2p "$work/ports")
  [[ -n $tls_port ]] || { cat "$work/service.err" >&2; exit 1; }
}

export VANTLE_HOME="$work/home" HOME="$work/home" VANTLE_COLOR=false
for latency in ${LATENCIES:-0 20}; do
  start_service "$latency"
  # One run to check the listing and to record the requests it makes.
  "$corvel" list >"$work/listing.txt"
  rows=$(grep -c '^app-' "$work/listing.txt" || true)
  echo "latency $latency ms: corvel listed $rows applications; requests that reached the stand-in: $(wc -l <"$work/requests.log")"
  python3 benchmarks/curl_floor.py "$work/requests.log" "$work/fixture.json" "$tls_port" >"$work/floor.cfg"
  echo "floor: $(grep -c '^url' "$work/floor.cfg") requests in one curl process"
  hyperfine -N --warmup 1 --runs "${RUNS:-10}" --ignore-failure --export-markdown "$work/table.md" \
    -n "corvel list ($apps apps, latency $latency ms)" "$corvel list" \
    -n "curl, same requests (latency $latency ms)" "curl --silent --config $work/floor.cfg"
  cat "$work/table.md" >>"$work/all.md"
  if [[ $latency == 0 ]]; then
    for run in 1 2 3; do
      /usr/bin/time -f "%U %S" -o "$work/cpu.txt" "$corvel" list >/dev/null
      read -r user system <"$work/cpu.txt"
      echo "CPU run $run: user ${user}s + system ${system}s = $(python3 -c "print(round(($user + $system) * 1000 / $apps, 2))") ms per application"
    done
  fi
  stop_service
done
cat "$work/all.md" >"$out"
