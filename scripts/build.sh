#!/usr/bin/env bash
# Installs missing packages, configures and builds one preset (default: "default").
#   scripts/build.sh [PRESET [TARGET...]]   with targets, builds only those
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
preset=${1:-default}
shift || true
extra=()
if [ "${CI:-}" = "true" ]; then extra+=(-DQUORVA_WERROR=ON); fi
cmake --preset "$preset" "${extra[@]}" >/dev/null
if [ $# -gt 0 ]; then
    cmake --build --preset "$preset" --target "$@"
else
    cmake --build --preset "$preset"
fi
