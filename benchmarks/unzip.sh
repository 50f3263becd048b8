#!/usr/bin/env bash
# Archive extraction: corvel's Unzip against Info-ZIP `unzip -qo` on the same
# SDK-shaped archive (5,000 files, about 50 MB), each into an emptied folder.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build/default}
cmake --build "$build" --target unzip_bench >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 benchmarks/make_sdk_archive.py "$work/GeneratedSdk.zip" 5000 50
mkdir -p "$work/corvel" "$work/infozip"

# Unzip first removes the folder an earlier run left; emptying both targets
# before every run keeps that removal out of the figure and the two runs alike.
hyperfine -N --warmup 2 --runs "${RUNS:-10}" --export-markdown "${1:-/dev/stdout}" \
  -n "corvel Unzip" --prepare "rm -rf $work/corvel/GeneratedSdk" \
  "$build/benchmarks/unzip_bench $work/GeneratedSdk.zip $work/corvel" \
  -n "unzip -qo" --prepare "rm -rf $work/infozip/GeneratedSdk" \
  "unzip -qo $work/GeneratedSdk.zip -d $work/infozip"
diff -r "$work/corvel/GeneratedSdk" "$work/infozip/GeneratedSdk" >/dev/null && echo "both trees are identical"
