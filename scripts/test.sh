#!/usr/bin/env bash
# Builds and runs every test of one preset: scripts/test.sh [default|asan|debug]
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
bash scripts/build.sh "$preset"
ctest --preset "$preset"
