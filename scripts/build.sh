#!/usr/bin/env bash
# Installs missing packages, configures and builds one preset (default: "default").
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
preset=${1:-default}
extra=()
if [ "${CI:-}" = "true" ]; then extra+=(-DQUORVA_WERROR=ON); fi
cmake --preset "$preset" "${extra[@]}" >/dev/null
cmake --build --preset "$preset"
