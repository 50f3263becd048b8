#!/usr/bin/env bash
# Peak memory (/usr/bin/time -v, maximum resident set) of corvel reading answers
# that are MIB MiB (default 60) of empty JSON objects, [{},{},...], which cost
# far more memory parsed than as text: `validate -f` whose validation answer is
# one (goal: at most twice the answer plus 32 MiB), and `list` on a space of
# APPS (16) applications whose environment answers are all such (goal: under
# 1 GiB). Both end with an error, never with an abort.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build/default}
mib=${MIB:-60}
apps=${APPS:-16}
cmake --build "$build" --target corvel-local corvel-devservice >/dev/null
port=${CORVEL_LOCAL_PORT:-$(sed -n 's/^CORVEL_LOCAL_PORT:[A-Z]*=//p' "$build/CMakeCache.txt")}
port=${port:-47080}
export CORVEL_LOCAL_PORT="$port"
corvel=$(realpath "$build/src/corvel/corvel-local")

work=$(mktemp -d)
service=""
cleanup() {
  if [[ -n $service ]]; then kill "$service" 2>/dev/null || true; wait "$service" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
python3 benchmarks/make_answer_fixture.py "$work" "$mib" "$apps" "$port"
"${DEVSERVICE:-$build/tools/devservice/corvel-devservice}" --fixture "$work/fixture.json" --port "$port" \
  >"$work/ports" 2>"$work/service.err" &
service=$!
for _ in $(seq 600); do [[ -s "$work/ports" ]] && break; sleep 0.1; done
[[ -s "$work/ports" ]] || { cat "$work/service.err" >&2; exit 1; }

export VANTLE_HOME="$work/home" HOME="$work/home" VANTLE_COLOR=false
cd "$work"
measure() {  # GOAL_KIB ARGS...
  local goal=$1
  shift
  set +e
  /usr/bin/time -v "$corvel" "$@" >out.txt 2>time.txt
  local status=$?
  set -e
  local rss signal
  rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' time.txt)
  signal=$(sed -n 's/.*Command terminated by signal \([0-9]*\).*/\1/p' time.txt)
  printf '%-16s peak %8s KiB (goal %8s KiB), exit %s%s: %s\n' "$*" "$rss" "$goal" "$status" \
    "${signal:+, signal $signal}" "$(grep -v -e '^ \.\.\.$' -e '^$' out.txt | tail -n 2 | head -c 200 | tr '\n' ' ')"
}
measure $(( (2 * mib + 32) * 1024 )) validate -f petstore.yaml
[[ -n ${SHOW:-} ]] && head -c 600 out.txt  # SHOW=1: what validate printed
measure $(( 1024 * 1024 )) list
