#!/usr/bin/env bash
# Renders the application icon res/app/quorva.svg into the PNG sizes the
# desktop installs (res/app/icons/NxN.png). Run after changing the drawing;
# the PNGs are kept in the repository so that a build needs no SVG renderer.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v rsvg-convert >/dev/null || { echo "render-icons: needs rsvg-convert (Debian: librsvg2-bin)" >&2; exit 1; }
for n in 16 22 24 32 48 64 128 256; do
    rsvg-convert -w "$n" -h "$n" res/app/quorva.svg -o "res/app/icons/${n}x${n}.png"
done
