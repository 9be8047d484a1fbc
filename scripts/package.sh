#!/usr/bin/env bash
# Installs what is missing, builds the program, and makes its Debian package in build/:
# build/kez-photo-voreruz_VERSION_ARCH.deb, whose path it prints last.
set -euo pipefail
cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.."   # project root, from wherever we are called

# shellcheck source-path=SCRIPTDIR/..
source scripts/common.sh
# dpkg-shlibdeps (dpkg-dev) works out the package's library dependencies; it reads the program
# with objdump and file.
ensure_deps "${BUILD_DEPS[@]}" dpkg-dev file
configure_and_build kez-photo-voreruz compressed-documents
cd build
cpack -G DEB >cpack.log 2>&1 || { cat cpack.log; exit 1; }
ls "$PWD"/kez-photo-voreruz_*.deb
