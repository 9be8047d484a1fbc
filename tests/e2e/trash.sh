#!/usr/bin/env bash
# End-to-end test of setting a photo aside in the real window, under its own Xvfb, driven with
# real keystrokes, checked on disk by content hash.
#   tests/e2e/trash.sh PATH/TO/kez-photo-voreruz
# Three JPEGs opened from the command line; Ctrl+Shift+Delete in the name box puts the first in
# the desktop's trash (XDG_DATA_HOME is a temporary folder) with its record, and the next photo
# comes up; Ctrl+Z puts it back under its own name and empties the trash again.
# Exit 0: passed; 1: failed; 77: tools missing (skip).
test_name=trash
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

photos="$tmp/shoot"
mkdir "$photos"
colours=(red lime blue)
for i in 1 2 3; do convert -size 320x240 "xc:${colours[i - 1]}" "$photos/IMG_$i.JPG"; done
for name in $(cd "$photos" && ls); do sums[$name]=$(sum_of "$name"); done
trash="$tmp/home/.local/share/Trash"

in_trash() { [[ "$(cd "$trash/files" 2>/dev/null && ls -1 | tr '\n' ' ' | sed 's/ $//')" == "$1" ]]; }

start_xvfb
start_app "$photos/IMG_1.JPG" "$photos/IMG_2.JPG" "$photos/IMG_3.JPG"

wait_for 10 "the first photo to be shown" shown "255,0,0"
# With no window manager, the keys reach the window under the pointer, which Qt does not count
# as active, and a window's shortcuts need an active window: it is given the focus as a desktop
# would.
xdotool windowfocus --sync "$win"
xdotool key ctrl+shift+Delete
expect_files "the first photo out of its folder" "IMG_2.JPG=IMG_2.JPG IMG_3.JPG=IMG_3.JPG"
wait_for 10 "IMG_1.JPG in the trash (files/: $(ls "$trash/files" 2>/dev/null))" in_trash IMG_1.JPG
[[ "$(sha256sum <"$trash/files/IMG_1.JPG" | cut -d' ' -f1)" == "${sums[IMG_1.JPG]}" ]] ||
    fail "the file in the trash is not the former IMG_1.JPG"
grep -qx "Path=$photos/IMG_1.JPG" "$trash/info/IMG_1.JPG.trashinfo" ||
    fail "the trash's record does not give IMG_1.JPG's path: $(cat "$trash/info/IMG_1.JPG.trashinfo" 2>&1)"
wait_for 10 "the next photo to be shown" shown "0,255,0"

xdotool key ctrl+z
expect_files "the first photo back under its own name" \
    "IMG_1.JPG=IMG_1.JPG IMG_2.JPG=IMG_2.JPG IMG_3.JPG=IMG_3.JPG"
wait_for 10 "the trash to be empty again" in_trash ""
[[ -z "$(ls -A "$trash/info")" ]] || fail "records left in the trash: $(ls -A "$trash/info")"
wait_for 10 "the photo given back to be shown" shown "255,0,0"

echo "PASS: Ctrl+Shift+Delete put the photo on view in the trash with its record, the next one came up, and Ctrl+Z put it back"
