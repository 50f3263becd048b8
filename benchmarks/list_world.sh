# Sourced by the `sdk list` benchmarks: builds corvel-local and the stand-in,
# writes a world of APPS (200) started applications with a logged-in
# VANTLE_HOME into a temporary folder, and defines start_service LATENCY_MS and
# stop_service. Sets build, apps, port, corvel, work, tls_port.
build=${BUILD_DIR:-build/default}
apps=${APPS:-200}
cmake --build "$build" --target corvel-local corvel-devservice >/dev/null
# The build's port unless CORVEL_LOCAL_PORT names another; corvel-local reads it too.
port=${CORVEL_LOCAL_PORT:-$(sed -n 's/^CORVEL_LOCAL_PORT:[A-Z]*=//p' "$build/CMakeCache.txt")}
port=${port:-47080}
export CORVEL_LOCAL_PORT="$port"
corvel="$build/src/corvel/corvel-local"
devservice=${DEVSERVICE:-$build/tools/devservice/corvel-devservice}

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
  "$devservice" --fixture "$work/fixture.json" --port "$port" --latency "$1" \
    --tls-cert "$work/cert.pem" --tls-key "$work/key.pem" --tls-port 0 --log "$work/requests.log" \
    >"$work/ports" 2>"$work/service.err" &
  service=$!
  for _ in $(seq 100); do [[ -s $work/ports && $(wc -l <"$work/ports") -ge 2 ]] && break; sleep 0.1; done
  tls_port=$(sed -n 2p "$work/ports")
  [[ -n $tls_port ]] || { cat "$work/service.err" >&2; exit 1; }
}

export VANTLE_HOME="$work/home" HOME="$work/home" VANTLE_COLOR=false
