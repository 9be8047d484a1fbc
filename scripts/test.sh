#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite headless.
# Extra arguments go to ctest (e.g. scripts/test.sh -R e2e).
set -euo pipefail
cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.."   # project root, from wherever we are called

# shellcheck source-path=SCRIPTDIR/..
source scripts/common.sh
ensure_deps "${BUILD_DEPS[@]}" "${RUN_DEPS[@]}" "${TEST_DEPS[@]}"
configure_and_build
# Unit tests use the offscreen platform (set per test in CMake); the e2e test starts its own Xvfb.
cd build
exec ctest --output-on-failure "$@"
