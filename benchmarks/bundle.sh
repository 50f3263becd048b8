#!/usr/bin/env bash
# Bundling a multi-file OpenAPI document, side by side: corvel's bundling alone
# (`validate -f` against a port nobody listens on: it bundles, then fails to
# connect), the whole `validate -f` against corvel-devservice, Redocly CLI's
# `bundle` and swagger-cli's `bundle`. Two seeded documents: a large one (about
# BIG_MB = 20 MB in BIG_FILES = 203 files) and a small one (0.5 MB, 20 files).
# For each run: wall time, CPU time (user + system) and peak RSS from
# /usr/bin/time, and whether the bundle means what the original means
# (bundle_meaning.py: both dereferenced, compared cut at the same depth).
#
# The two other tools come from npm, installed into TOOLS_DIR (default
# ~/.cache/corvel/bundle-bench-tools), never into the project; without npm or
# without the network they are skipped, saying so. SEED (7) makes the documents.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build/default}
tools=${TOOLS_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/corvel/bundle-bench-tools}
seed=${SEED:-7}
cmake --build "$build" --target corvel-local corvel-devservice >/dev/null
corvel=$(realpath "${CORVEL:-$build/src/corvel/corvel-local}")
devservice=$(realpath "${DEVSERVICE:-$build/tools/devservice/corvel-devservice}")
here=$(pwd)

work=$(mktemp -d)
service=""
cleanup() {
  if [[ -n $service ]]; then kill "$service" 2>/dev/null || true; wait "$service" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# A port nobody listens on, for the bundling alone, and one for the stand-in.
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
closed_port=$(free_port)
port=$(free_port)

# The tools of others, once.
redocly="$tools/node_modules/.bin/redocly"
swagger="$tools/node_modules/.bin/swagger-cli"
if [[ ! -x $redocly || ! -x $swagger ]]; then
  if command -v npm >/dev/null; then
    mkdir -p "$tools"
    npm install --no-audit --no-fund --prefix "$tools" @redocly/cli swagger-cli >"$work/npm.log" 2>&1 ||
      echo "npm could not install Redocly CLI and swagger-cli (no network?): they are skipped; see below" >&2
    tail -3 "$work/npm.log" >&2 || true
  else
    echo "npm is missing: Redocly CLI and swagger-cli are skipped" >&2
  fi
fi

python3 -c "import sys; sys.path.insert(0, 'benchmarks'); import bench_world; bench_world.write_login(sys.argv[1], int(sys.argv[2]))" \
  "$work/home" "$port"
export VANTLE_HOME="$work/home" HOME="$work/home" VANTLE_COLOR=false
python3 -c "import sys; sys.path.insert(0, 'benchmarks'); import bench_world, json; json.dump(bench_world.world([]), open(sys.argv[1], 'w'))" \
  "$work/fixture.json"

# Runs a command in the document's folder under /usr/bin/time; prints a row.
measure() {  # NAME DOCUMENT_FOLDER BUNDLE_FILE(or -) COMMAND...
  local name=$1 folder=$2 bundle=$3
  shift 3
  local status=0
  (cd "$folder" && exec /usr/bin/time -f '%e %U %S %M' -o "$work/time.txt" "$@") >"$work/out.txt" 2>"$work/err.txt" ||
    status=$?
  # A command that fails gets a line of its own before the figures.
  read -r wall user system rss < <(tail -1 "$work/time.txt") || true
  local meaning="-"
  if [[ $bundle != - ]]; then
    if [[ -s $bundle ]]; then
      meaning=$(python3 benchmarks/bundle_meaning.py "$folder/openapi.yaml" "$bundle" || true)
    else
      meaning="no bundle (exit $status: $(head -c 120 "$work/err.txt" "$work/out.txt" | tr '\n' ' '))"
    fi
  fi
  printf '| %s | %s | %s | %s | %s |\n' "$name" "$wall" "$(python3 -c "print(round($user + $system, 2))")" \
    "$(( rss / 1024 ))" "$meaning"
}

# The body corvel uploads, caught by a one-shot listener standing in for the
# service: the bundle corvel made.
catch_bundle() {  # DOCUMENT_FOLDER OUT
  python3 - "$closed_port" "$2" >"$work/catch.log" 2>&1 <<'PY' &
import http.server, sys

port, out = int(sys.argv[1]), sys.argv[2]

class Catch(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers["Content-Length"]))
        boundary = b"--" + self.headers["Content-Type"].split("boundary=")[1].strip('"').encode()
        part = body.split(boundary)[1]
        open(out, "wb").write(part[part.index(b"\r\n\r\n") + 4:-2])
        self.send_response(500)
        self.end_headers()
        raise SystemExit

    def log_message(self, *args):
        pass

http.server.HTTPServer(("127.0.0.1", port), Catch).handle_request()
PY
  local catcher=$!
  sleep 0.5
  (cd "$1" && CORVEL_LOCAL_PORT=$closed_port "$corvel" validate -f openapi.yaml >/dev/null 2>&1) || true
  kill "$catcher" 2>/dev/null || true
  wait "$catcher" 2>/dev/null || true
}

"$devservice" --fixture "$work/fixture.json" --port "$port" >"$work/ports" 2>"$work/service.err" &
service=$!
for _ in $(seq 100); do [[ -s $work/ports ]] && break; sleep 0.1; done
[[ -s $work/ports ]] || { cat "$work/service.err" >&2; exit 1; }

for size in big small; do
  if [[ $size == big ]]; then mb=${BIG_MB:-20} files=${BIG_FILES:-203}; else mb=0.5 files=20; fi
  doc="$work/doc-$size"
  made=$(python3 benchmarks/make_bundle_fixture.py "$doc" "$mb" "$files" "$seed")
  echo
  echo "### $size document: $made, $(grep -r -o '\$ref' "$doc" | wc -l) references"
  echo
  echo "| command | wall s | CPU s | peak MiB | bundle means the same |"
  echo "|---|---|---|---|---|"
  catch_bundle "$doc" "$work/corvel-$size.yaml"
  CORVEL_LOCAL_PORT=$closed_port measure "corvel: bundling alone (validate -f, port closed)" "$doc" \
    "$work/corvel-$size.yaml" "$corvel" validate -f openapi.yaml
  CORVEL_LOCAL_PORT=$port measure "corvel: validate -f against the stand-in" "$doc" - \
    "$corvel" validate -f openapi.yaml
  grep -q -e 'Validating' "$work/out.txt" || { cat "$work/out.txt" "$work/err.txt" >&2; }
  if [[ -x $redocly ]]; then
    measure "Redocly CLI bundle" "$doc" "$work/redocly-$size.yaml" \
      "$redocly" bundle openapi.yaml --output "$work/redocly-$size.yaml"
  fi
  if [[ -x $swagger ]]; then
    measure "swagger-cli bundle" "$doc" "$work/swagger-$size.yaml" \
      "$swagger" bundle openapi.yaml --outfile "$work/swagger-$size.yaml" --type yaml
  fi
done
cd "$here"
echo
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
