#!/usr/bin/env bash
# Installs what is missing, builds the program alone, and starts Kez Photo Voreruz. Arguments go
# to the program: photos or folders to open (./scripts/run.sh ~/Pictures/trip), --list FILE.
set -euo pipefail
cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.."   # project root, from wherever we are called

# The window needs a graphical session: say so before spending minutes on a build. Asking the
# program for its help or version needs none.
case "${1:-}" in -h | --help | --version) needs_display='' ;; *) needs_display=yes ;; esac
if [[ -n "$needs_display" && -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
    echo "error: no graphical session (DISPLAY is not set), so the window cannot open." >&2
    echo "Run it from a desktop session; to run the tests headless: ./scripts/test.sh" >&2
    exit 1
fi

# shellcheck source-path=SCRIPTDIR/..
source scripts/common.sh
ensure_deps "${BUILD_DEPS[@]}" "${RUN_DEPS[@]}"
configure_and_build kez-photo-voreruz
exec build/src/app/kez-photo-voreruz "$@"
