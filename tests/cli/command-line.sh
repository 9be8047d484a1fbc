#!/usr/bin/env bash
# The program's command line without a display: --help and --version print and exit, and a start
# without a display says what is needed instead of aborting.
#   tests/cli/command-line.sh PATH/TO/kez-photo-voreruz
set -euo pipefail
app=${1:?usage: $0 PATH/TO/kez-photo-voreruz}
fail() { echo "FAIL: $*" >&2; exit 1; }
headless() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$app" "$@"; }

help=$(headless --help) || fail "--help exited with $?"
grep -q -- "--list <FILE>" <<<"$help" || fail "--help does not name --list: $help"
grep -q "FILE|FOLDER" <<<"$help" || fail "--help does not name the paths: $help"
grep -q -- "--details" <<<"$help" || fail "--help does not name --details: $help"
grep -q -- "--by-date" <<<"$help" || fail "--help does not name --by-date: $help"
[[ "$(head -n 1 <<<"$help")" == "Usage: kez-photo-voreruz "* ]] || fail "--help does not name the program: $help"

version=$(headless --version) || fail "--version exited with $?"
[[ "$version" == "kez-photo-voreruz 1.0.102.11" ]] || fail "--version printed '$version'"

set +e
message=$(headless 2>&1)
status=$?
set -e
((status == 1)) || fail "without a display it exited with $status: $message"
[[ "$(wc -l <<<"$message")" == 1 && "$message" == *"needs a graphical session"* ]] ||
    fail "without a display it printed: $message"
[[ "$message" != *test.sh* ]] || fail "without a display it sends the user to the sources: $message"

headless --no-such-option 2>/dev/null && fail "an unknown option was taken"
# Qt's --help-all lists options that need a display: it is not offered, nor taken.
grep -q -- "--help-all" <<<"$help" && fail "--help offers --help-all: $help"
headless --help-all 2>/dev/null && fail "--help-all was taken"
echo "PASS"
