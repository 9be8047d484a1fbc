#!/usr/bin/env bash
# End-to-end test of opening photos from the command line, as the file manager's "Open With"
# does: a folder and a path that does not exist are given; the folder's pictures come up in
# natural order ready to name, and the missing path is reported in one box and on standard error.
#   tests/e2e/open-with.sh PATH/TO/kez-photo-voreruz
# Exit 0: passed; 1: failed; 77: tools missing (skip).
test_name=open-with
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

photos="$tmp/trip"
mkdir "$photos"
for name in IMG_10 IMG_2 IMG_1; do convert -size 160x120 xc:gray "$photos/$name.jpg"; done
: >"$photos/notes.txt"

start_xvfb
start_app "$photos" "$tmp/missing.jpg"

wait_for 10 "the box naming the missing path" box_up "Ops..."
grep -q "missing.jpg: No such file or folder" "$tmp/app.log" || fail "the missing path is not on standard error"
xdotool key Return
wait_for 10 "the box to close" only_main_window

# The first picture in natural order is on view with its name in the focused box: typing names it.
xdotool type --delay 20 "beach"
xdotool key Return
renamed() { [[ "$(listing)" == "$1" ]]; }
wait_for 10 "IMG_1 renamed to beach (folder: $(listing))" renamed "IMG_10.jpg IMG_2.jpg beach.jpg notes.txt"
xdotool key ctrl+a
xdotool type --delay 20 "sea"
xdotool key Return
wait_for 10 "IMG_2 renamed to sea (folder: $(listing))" renamed "IMG_10.jpg beach.jpg notes.txt sea.jpg"
echo "PASS"
