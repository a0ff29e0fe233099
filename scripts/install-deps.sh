#!/usr/bin/env bash
# Installs every Debian package QUORVA needs to build, test and run.
# Idempotent: packages already present are left alone, so it is cheap to call
# before every build. Needs root (or sudo) only when something is missing.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config git
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-translations-l10n
  qt6-svg-dev
  libgl-dev libturbojpeg0-dev libjpeg62-turbo-dev libcli11-dev
  libgtest-dev libbenchmark-dev
  xvfb xauth
  dpkg-dev file desktop-file-utils appstream librsvg2-bin strace lintian
  ccache
  clang libclang-rt-14-dev
  ansible-core ansible-lint
  poppler-utils qpdf
  qt6-httpserver-dev qt6-websockets-dev prometheus chromium
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}" >&2
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
