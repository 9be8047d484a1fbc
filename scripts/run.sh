#!/usr/bin/env bash
# Installs what is missing, builds, and starts Kez Photo Voreruz. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.."   # project root, from wherever we are called

# shellcheck source-path=SCRIPTDIR/..
source scripts/common.sh
ensure_deps "${BUILD_DEPS[@]}" "${RUN_DEPS[@]}"
configure_and_build
exec build/src/app/kez-photo-voreruz "$@"
