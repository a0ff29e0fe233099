#!/usr/bin/env bash
# Installs missing packages, configures and builds one preset (default: "default").
#   scripts/build.sh [PRESET [TARGET...]]   with targets, builds only those
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
preset=${1:-default}
shift || true
cmake --preset "$preset" >/dev/null
build() {
    if [ $# -gt 0 ]; then
        cmake --build --preset "$preset" --target "$@"
    else
        cmake --build --preset "$preset"
    fi
}
if [ "${CI:-}" != "true" ]; then
    build "$@"
    exit 0
fi
# In CI a compiler warning fails the build. It is found in the build's output
# rather than turned into an error by -Werror (QUORVA_WERROR, for whoever
# wants it locally), so that CI compiles with the same commands as everyone
# else and the compiler cache serves both; ccache repeats the warnings of a
# compile it serves from the cache.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
build "$@" 2>&1 | tee "$log"
if grep -q "warning:" "$log"; then
    echo "build.sh: the build gave warnings, which CI does not accept:" >&2
    grep "warning:" "$log" | sort -u >&2
    exit 1
fi
