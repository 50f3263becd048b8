#!/usr/bin/env bash
# The slow runs of `sdk list`: RUNS (50) runs of a space with 200 started
# applications against corvel-devservice at latency 0, their minimum, median,
# 90th percentile and maximum, and the kernel's count of connections refused
# because a listen queue was full (TcpExt ListenOverflows, with the SYN
# retransmissions that follow, TCPSynRetrans) before and after. The counters are
# the whole machine's: other programs' connections count as well.
set -euo pipefail
cd "$(dirname "$0")/.."
source benchmarks/list_world.sh

counters() {  # the TcpExt fields ListenOverflows and TCPSynRetrans
  awk '/^TcpExt:/ { if (!seen) { split($0, names); seen = 1; next } split($0, values);
         for (i in names) if (names[i] == "ListenOverflows" || names[i] == "TCPSynRetrans") printf "%s=%s ", names[i], values[i] }' \
    /proc/net/netstat
}

start_service 0
"$corvel" list >"$work/listing.txt"
echo "corvel listed $(grep -c '^app-' "$work/listing.txt" || true) applications"
before=$(counters)
hyperfine -N --warmup 1 --runs "${RUNS:-50}" --export-json "$work/runs.json" "$corvel list" >/dev/null
after=$(counters)
stop_service
python3 - "$work/runs.json" <<'PY'
import json, statistics, sys
times = sorted(json.load(open(sys.argv[1]))["results"][0]["times"])
p90 = times[min(len(times) - 1, int(round(0.9 * (len(times) - 1))))]
median = statistics.median(times)
print("%d runs: min %.3f s, median %.3f s, p90 %.3f s, max %.3f s (max - median %.3f s)"
      % (len(times), times[0], median, p90, times[-1], times[-1] - median))
PY
echo "kernel counters before: $before"
echo "kernel counters after:  $after"
