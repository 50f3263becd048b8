#!/usr/bin/env bash
# Peak memory of `corvel-local validate -f` on each hostile document of the
# bundler's tests (make_hostile_documents.py), and on /dev/zero as the root,
# from /usr/bin/time -v (maximum resident set). Every run is capped at
# CAP_MIB of address space (default 4096) and TIMEOUT seconds of CPU (default
# 60), so that a build without bounds fails at the cap instead of taking the
# machine: its allocation fails (abort) or the kernel stops it (SIGXCPU).
# The limits are the kernel's own, so that /usr/bin/time reaps corvel itself
# and sees its peak. No service runs: a refused document never reaches one, and a
# bundled one fails to connect after bundling.
#
#   CORVEL=path/to/corvel-local  the program to measure (default: the build's)
#   ONLY=row                     measure that row alone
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
  [[ -n ${ONLY:-} && $name != "$ONLY" ]] && continue
  folder=$(dirname "$root")
  argument=$(basename "$root")
  [[ $root == /dev/zero ]] && argument=$root
  set +e
  (cd "$folder" && ulimit -v $((cap_mib * 1024)) && ulimit -t "$timeout_s" &&
    exec /usr/bin/time -v "$corvel" validate -f "$argument" >"$work/out.txt" 2>"$work/time.txt") 2>/dev/null
  status=$?
  set -e
  rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
  wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.txt")
  signal=$(sed -n 's/.*Command terminated by signal \([0-9]*\).*/\1/p' "$work/time.txt")
  outcome="exit $status"
  case $signal in
    "") ;;
    6) outcome="aborted (allocation failed at the cap)" ;;
    9 | 24) outcome="stopped after ${timeout_s} s of CPU" ;;
    11) outcome="SIGSEGV" ;;
    *) outcome="signal $signal" ;;
  esac
  message=$(grep -v -e '^ \.\.\.$' -e '^Validating OpenAPI at' -e '^FAILED$' -e '^$' "$work/out.txt" | head -c 160 | tr '\n' ' ' || true)
  printf '%-32s %12s %8s  %s: %s\n' "$name" "${rss:-?}" "${wall:-?}" "$outcome" "$message"
done
