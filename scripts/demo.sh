#!/usr/bin/env bash
# The main job, end to end on this machine: build corvel, start the stand-in
# developer service, log in with a throw-away VANTLE_HOME, and generate an SDK.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh
cmake --preset default >/dev/null
cmake --build --preset default
echo "corvel SendMetadata:"
build/default/src/corvel/corvel SendMetadata
echo
