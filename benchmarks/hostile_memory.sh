#!/usr/bin/env bash
# Peak memory of `corvel-local validate -f` on each hostile document of the
# bundler's tests (make_hostile_documents.py), and on /dev/zero as the root,
# from /usr/bin/time -v (maximum resident set). Every run is capped at
# CAP_MIB of address space (default 4096) and TIMEOUT seconds (default 60),
# so that a build without bounds fails at the cap instead of taking the
# machine. No service runs: a refused document never reaches one, and a
# bundled one fails to connect after bundling.
#
#   CORVEL=path/to/corvel-local  the program to measure (default: the build's)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build/default}
cap_mib=${CAP_MIB:-4096}
timeout_s=${TIMEOUT:-60}
if [[ -z ${CORVEL:-} ]]; then
  cmake --build "$build" --target corvel-local >/dev/null
  CORVEL=$build/src/corvel/corvel-local
fi
corvel=$(realpath "$CORVEL")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
port=${CORVEL_LOCAL_PORT:-47080}
python3 -c "import sys; sys.path.insert(0, 'benchmarks'); import bench_world; bench_world.write_login(sys.argv[1], int(sys.argv[2]))" \
  "$work/home" "$port"
export VANTLE_HOME="$work/home" HOME="$work/home" VANTLE_COLOR=false CORVEL_LOCAL_PORT="$port"

mapfile -t rows < <(python3 benchmarks/make_hostile_documents.py "$work/rows")
rows+=("dev-zero-root /dev/zero")

printf '%-32s %12s %8s  %s\n' row "peak KiB" "wall s" outcome
for row in "${rows[@]}"; do
  name=${row%% *}
  root=${row#* }
  folder=$(dirname "$root")
  argument=$(basename "$root")
  [[ $root == /dev/zero ]] && argument=$root
  set +e
  (cd "$folder" && ulimit -v $((cap_mib * 1024)) &&
    exec /usr/bin/time -v timeout -s KILL "$timeout_s" "$corvel" validate -f "$argument" \
      >"$work/out.txt" 2>"$work/time.txt") 2>/dev/null
  status=$?
  set -e
  rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
  wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.txt")
  # timeout answers 124 or 137 for a run it ended, 128 + N for a signal N.
  outcome="exit $status"
  case $status in
    124 | 137) outcome="stopped after ${timeout_s} s" ;;
    134) outcome="aborted (allocation failed at the cap)" ;;
    139) outcome="SIGSEGV" ;;
  esac
  message=$(grep -v -e '^ \.\.\.$' -e '^Validating OpenAPI at' -e '^FAILED$' -e '^$' "$work/out.txt" | head -c 160 | tr '\n' ' ')
  printf '%-32s %12s %8s  %s: %s\n' "$name" "${rss:-?}" "${wall:-?}" "$outcome" "$message"
done
