#!/usr/bin/env bash
# Builds corvel's libFuzzer harnesses (fuzz/) and runs each for a bounded time,
# one after the other.
#
#   scripts/fuzz.sh --smoke [HARNESS...]     a few seconds each (CI)
#   scripts/fuzz.sh [SECONDS] [HARNESS...]   long runs, 60 seconds each by default
#
# Harness names are those of fuzz/<name>_fuzzer.cpp (unzip, sprintf, ...); none
# given runs them all. Exits non-zero when a harness crashes, leaks, times out or
# breaks a property it checks, after printing the path of the input that did it;
# replay it with `<build>/fuzz/<name>_fuzzer <input>`.
#
# Build: CORVEL_FUZZ_BUILD_DIR (default build/fuzz). clang 14 cannot compile the
# project (libstdc++ 12 hides std::expected from it), so the harnesses are built
# with g++ and linked with libFuzzer's runtime from the clang package:
#   cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCORVEL_FUZZ=ON \
#     -DCORVEL_BUILD_TESTS=OFF -DCORVEL_SANITIZE=ON \
#     -DCMAKE_PROJECT_INCLUDE=$PWD/fuzz/gcc_coverage.cmake
# gcc_coverage.cmake instruments every library with -fsanitize-coverage=trace-pc,
# trace-cmp. With a clang that can compile the project, CORVEL_FUZZ_COMPILER=clang
# configures the usual way instead:
#   -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
#   -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined"
# and the harnesses alone get -fsanitize=fuzzer,address,undefined.
#
# The corpus that a run grows is kept in <build>/corpus/<name> and used again by
# the next run; the hand-written seeds in fuzz/corpus/<name> are only read.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

seconds=60
smoke=0
if [[ $# -gt 0 && "$1" == --smoke ]]; then
  smoke=1
  seconds=5
  shift
elif [[ $# -gt 0 && "$1" =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi

all=()
for source in fuzz/*_fuzzer.cpp; do
  name=${source#fuzz/}
  all+=("${name%_fuzzer.cpp}")
done
harnesses=("$@")
[[ ${#harnesses[@]} -eq 0 ]] && harnesses=("${all[@]}")
for name in "${harnesses[@]}"; do
  if [[ ! -f fuzz/${name}_fuzzer.cpp ]]; then
    echo "fuzz: no harness named '$name' (have: ${all[*]})" >&2
    exit 2
  fi
done

CORVEL_FUZZ=1 scripts/bootstrap.sh

build=$(realpath -m "${CORVEL_FUZZ_BUILD_DIR:-build/fuzz}")
configure=(-S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCORVEL_FUZZ=ON -DCORVEL_BUILD_TESTS=OFF)
if [[ "${CORVEL_FUZZ_COMPILER:-gcc}" == clang ]]; then
  configure+=(-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang
              "-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined")
else
  configure+=(-DCORVEL_SANITIZE=ON "-DCMAKE_PROJECT_INCLUDE=$root/fuzz/gcc_coverage.cmake")
fi
cmake "${configure[@]}" >/dev/null
targets=()
for name in "${harnesses[@]}"; do targets+=("${name}_fuzzer"); done
cmake --build "$build" --target "${targets[@]}" -j2

artifacts=$build/artifacts
mkdir -p "$artifacts"
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 -print_final_stats=1)
# A smoke run is the same walk each time.
[[ $smoke == 1 ]] && options+=(-seed=1)

passed=0
failed=0
for name in "${harnesses[@]}"; do
  corpus=$build/corpus/$name
  log=$build/logs/$name.log
  mkdir -p "$corpus" "$(dirname "$log")"
  echo "fuzz: $name for ${seconds}s"
  status=0
  "$build/fuzz/${name}_fuzzer" "${options[@]}" -artifact_prefix="$artifacts/$name-" \
    "$corpus" "fuzz/corpus/$name" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  coverage=$(grep -oE 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -n 1 || true)
  if [[ $status -eq 0 ]]; then
    passed=$((passed + 1))
    echo "fuzz: $name ok: ${runs:-?} runs, ${speed:-?} exec/s, ${coverage:-no coverage figure}"
  else
    failed=$((failed + 1))
    input=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -n 1)
    echo "fuzz: $name FAILED (exit $status); input: ${input:-none written}; log: $log"
    grep -m 3 -E 'ERROR: |runtime error|property broken|SUMMARY' "$log" | sed 's/^/fuzz:   /' || true
  fi
done

echo "fuzz: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
