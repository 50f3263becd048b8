#!/usr/bin/env bash
# `sdk list` of a space with 200 started applications against corvel-devservice
# at a latency of 0, 20 and 50 ms per answer (LATENCIES), each against its
# floor: the very requests that run made, replayed by one curl process that
# keeps its connections with 8 transfers in flight, as corvel has at most
# (SEQUENTIAL=1 adds the replay one request after another). Then the CPU time
# per application at latency 0, from /usr/bin/time (user + system).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-/dev/stdout}
source benchmarks/list_world.sh

for latency in ${LATENCIES:-0 20 50}; do
  start_service "$latency"
  # One run to check the listing and to record the requests it makes.
  "$corvel" list >"$work/listing.txt"
  rows=$(grep -c '^app-' "$work/listing.txt" || true)
  echo "latency $latency ms: corvel listed $rows applications; requests that reached the stand-in: $(wc -l <"$work/requests.log")"
  python3 benchmarks/curl_floor.py "$work/requests.log" "$work/fixture.json" "$tls_port" >"$work/floor.cfg"
  echo "floor: $(grep -c '^url' "$work/floor.cfg") requests in one curl process"
  floors=(-n "curl, same requests, 8 in flight (latency $latency ms)"
          "curl --silent --parallel --parallel-max 8 --config $work/floor.cfg")
  if [[ ${SEQUENTIAL:-0} == 1 ]]; then
    floors+=(-n "curl, same requests, one after another (latency $latency ms)" "curl --silent --config $work/floor.cfg")
  fi
  hyperfine -N --warmup 1 --runs "${RUNS:-10}" --ignore-failure --export-markdown "$work/table.md" \
    -n "corvel list ($apps apps, latency $latency ms)" "$corvel list" "${floors[@]}"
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
