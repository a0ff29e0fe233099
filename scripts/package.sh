#!/usr/bin/env bash
# Builds the Debian package quorva_<version>_<arch>.deb in build/package.
# Its dependencies are read from the built programs by dpkg-shlibdeps.
# Install it with:  sudo apt-get install ./build/package/quorva_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset package >/dev/null
cmake --build --preset package
(cd build/package && cpack -G DEB)
ls -1 build/package/quorva_*.deb
