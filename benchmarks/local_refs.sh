#!/usr/bin/env bash
# CPU and wall time of `validate -l` on a document served by a server on this
# machine whose root holds REFS (default 10,000) references, each to a file of
# its own: one request per file, against two Python servers (serve_refs.py),
# one that closes every connection (HTTP/1.0, as `python3 -m http.server`) and
# one that keeps them open. RUNS (default 3) runs of each; the user and system
# seconds and the wall time of each run are printed.
#   BUILD_DIR   the build whose corvel-local is measured (default build/default)
#   CORVEL      another corvel-local to measure instead (an older build's)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${BUILD_DIR:-build/default}
refs=${REFS:-10000}
runs=${RUNS:-3}
if [[ -z ${CORVEL:-} ]]; then
  cmake --build "$build" --target corvel-local corvel-devservice >/dev/null
fi
corvel=$(realpath "${CORVEL:-$build/src/corvel/corvel-local}")
devservice=$(realpath "$build/tools/devservice/corvel-devservice")

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# The stand-in answers the validation; its port is any free one.
source scripts/stand_in.sh
stand_in_start "$devservice" examples/fixture.json 0 "$work"
pids+=("$stand_in_pid")
export CORVEL_LOCAL_PORT=$stand_in_port
export VANTLE_HOME="$work/home" VANTLE_COLOR=false
stand_in_login "$VANTLE_HOME" "$stand_in_port" examples/fixture.json

mkdir "$work/docs"
python3 - "$work/docs" "$refs" <<'PY'
import sys, pathlib
folder, count = pathlib.Path(sys.argv[1]), int(sys.argv[2])
lines = ["openapi: 3.0.3", "info: {title: Many files, version: '1.0'}", "paths:", "  /things:",
         "    get:", "      responses:", "        '200':", "          description: ok",
         "components:", "  schemas:"]
for i in range(count):
    lines.append(f"    S{i}: {{$ref: 's{i}.yaml'}}")
    (folder / f"s{i}.yaml").write_text(f"type: object\nproperties:\n  id{i}: {{type: integer}}\n")
(folder / "openapi.yaml").write_text("\n".join(lines) + "\n")
PY

for mode in close keep-alive; do
  python3 "$root/benchmarks/serve_refs.py" "$work/docs" "$mode" >"$work/$mode.port" &
  pids+=($!)
  for _ in $(seq 100); do [[ -s "$work/$mode.port" ]] && break; sleep 0.1; done
  port=$(cat "$work/$mode.port")
  for run in $(seq "$runs"); do
    set +e
    /usr/bin/time -f '%U %S %e' "$corvel" validate -l "http://${HOST:-127.0.0.1}:$port/openapi.yaml" \
      >"$work/out.txt" 2>"$work/time.txt"
    status=$?
    set -e
    read -r user system wall < <(tail -n1 "$work/time.txt")
    printf '%-10s run %d: user %5ss system %5ss wall %6ss, exit %d: %s\n' "$mode" "$run" "$user" "$system" \
      "$wall" "$status" "$(grep -v -e '^ \.\.\.$' -e '^$' "$work/out.txt" | tail -n1 | head -c 120)"
  done
done
