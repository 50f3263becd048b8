#!/usr/bin/env bash
# Peak memory of `sdk generate -f` with a 20 MB document whose SDK archive is
# 100 MB, without and with --unzip, from /usr/bin/time -v (maximum resident set).
# The archive streams to its file, so the goal is the document plus 32 MiB.
# DOC_SIZES="5 10 20 40" runs it once for each document size (archive of
# ARCHIVE_MB, default 34 then: two parts), with corvel's wall time and the CPU time the
# stand-in spent: both should grow in proportion to the document.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build/default}
runs=${RUNS:-3}
cmake --build "$build" --target corvel-local corvel-devservice >/dev/null
# The build's port unless CORVEL_LOCAL_PORT names another; corvel-local reads it too.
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
run_size() {  # DOC_MB ARCHIVE_MB MODES RUNS
  python3 benchmarks/make_generate_fixture.py "$work" "$1" "$2" "$port"
  doc_bytes=$(stat -c %s "$work/bench-sdk.json")
  zip_bytes=$(stat -c %s "$work/bench-sdk.zip")
  echo "document: $doc_bytes bytes; archive: $zip_bytes bytes; goal: peak below $(( (doc_bytes + 32 * 1024 * 1024) / 1024 )) KiB (document + 32 MiB)"

  "${DEVSERVICE:-$build/tools/devservice/corvel-devservice}" --fixture "$work/fixture.json" --port "$port" \
    >"$work/ports" 2>"$work/service.err" &
  service=$!
  for _ in $(seq 600); do [[ -s "$work/ports" ]] && break; sleep 0.1; done
  [[ -s "$work/ports" ]] || { cat "$work/service.err" >&2; exit 1; }

  mkdir -p "$work/out"
  cd "$work/out"
  for mode in $3; do
    for run in $(seq "$4"); do
      rm -rf bench-sdk bench-sdk.zip
      flags=(-f --go)
      [[ $mode == unzip ]] && flags+=(--unzip)
      /usr/bin/time -v "$corvel" generate "${flags[@]}" ../bench-sdk.json >"../stdout.txt" 2>"../time.txt" \
        || { cat ../stdout.txt ../time.txt >&2; exit 1; }
      if [[ $mode == archive ]]; then
        cmp -s bench-sdk.zip ../bench-sdk.zip || { echo "the downloaded archive differs" >&2; exit 1; }
      else
        [[ ! -e bench-sdk.zip && $(du -sb bench-sdk | cut -f1) -gt 100000000 ]] \
          || { echo "the archive was not unpacked" >&2; exit 1; }
      fi
      rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' ../time.txt)
      wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' ../time.txt)
      echo "generate -f --go$([[ $mode == unzip ]] && echo ' --unzip') run $run: peak $rss KiB, wall $wall"
    done
  done
  local ticks; ticks=$(awk '{ print $14 + $15 }' "/proc/$service/stat")
  echo "document $1 MB: the stand-in spent $(python3 -c "print(round($ticks / $(getconf CLK_TCK), 2))") s of CPU"
  kill "$service"; wait "$service" 2>/dev/null || true; service=""
  cd - >/dev/null
  rm -rf "$work"/*
}

export VANTLE_HOME="$work/home" HOME="$work/home" VANTLE_COLOR=false
if [[ -n ${DOC_SIZES:-} ]]; then
  for size in $DOC_SIZES; do run_size "$size" "${ARCHIVE_MB:-34}" archive 1; done
else
  run_size "${DOC_MB:-20}" "${ARCHIVE_MB:-100}" "archive unzip" "$runs"
fi
