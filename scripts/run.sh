#!/usr/bin/env bash
# Builds and runs QUORVA. Until the windows exist this shows what the command
# line tool does with the defaults: a setup file, its device image and its summary.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh default
cli=build/default/src/quorva-cli
work=$(mktemp -d)
"$cli" setup defaults "$work/defaults.qrs"
"$cli" setup encode "$work/defaults.qrs" "$work/defaults.img"
echo "setup image: $(stat -c %s "$work/defaults.img") bytes in $work/defaults.img"
"$cli" setup show "$work/defaults.qrs"
