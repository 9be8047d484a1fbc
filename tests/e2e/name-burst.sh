#!/usr/bin/env bash
# End-to-end test of the names given before, in the real window under its own Xvfb, driven with
# real keystrokes, checked on disk.
#   tests/e2e/name-burst.sh PATH/TO/kez-photo-voreruz
# Opens a folder of six photos, names the first "beach" by typing, the next two with Up and
# Return, types "boat" while the list of names given is up (every key reaches the box), takes
# "beach" from the list with Tab, and names the last with Up, Up: the name before.
# Exit 0: passed; 1: failed; 77: tools missing (skip).
test_name=name-burst
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

photos="$tmp/photos"
mkdir "$photos"
colours=(red green blue yellow magenta cyan)
for i in 1 2 3 4 5 6; do convert -size 320x240 "xc:${colours[i - 1]}" "$photos/IMG_$i.png"; done
for i in 1 2 3 4 5 6; do sums[IMG_$i.png]=$(sum_of "IMG_$i.png"); done

list_up() { (($(visible_windows) >= 2)); }
list_closed() { only_main_window; }

start_xvfb
start_app "$photos"
# The first photo is on view with its name selected in the focused box.
first_up() { snap && [[ "$(rgb_at 300 230)" == "255,0,0" ]]; }
wait_for 10 "the first photo on view" first_up

type_name beach
expect_files "the first photo typed beach" \
    "beach.png=IMG_1.png IMG_2.png=IMG_2.png IMG_3.png=IMG_3.png IMG_4.png=IMG_4.png IMG_5.png=IMG_5.png IMG_6.png=IMG_6.png"
# Up, Return, Up, Return: a burst of the same subject.
xdotool key Up Return
expect_files "the second photo named beach_1 with Up" \
    "beach.png=IMG_1.png beach_1.png=IMG_2.png IMG_3.png=IMG_3.png IMG_4.png=IMG_4.png IMG_5.png=IMG_5.png IMG_6.png=IMG_6.png"
xdotool key Up Return
expect_files "the third photo named beach_2 with Up" \
    "beach.png=IMG_1.png beach_1.png=IMG_2.png beach_2.png=IMG_3.png IMG_4.png=IMG_4.png IMG_5.png=IMG_5.png IMG_6.png=IMG_6.png"

# Typing "b" brings up the list offering "beach"; the rest of "boat" still goes to the box,
# which no name given holds, so the list closes.
xdotool type --delay 20 b
wait_for 5 "the list of names given under the box" list_up
xdotool type --delay 20 oat
wait_for 5 "the list to close once no name holds the typing" list_closed
xdotool key Return
expect_files "the fourth photo typed boat" \
    "beach.png=IMG_1.png beach_1.png=IMG_2.png beach_2.png=IMG_3.png boat.png=IMG_4.png IMG_5.png=IMG_5.png IMG_6.png=IMG_6.png"

# "e" offers "beach" alone: Tab takes it, and the box keeps the focus for Return.
xdotool type --delay 20 e
wait_for 5 "the list offering beach" list_up
xdotool key Tab
wait_for 5 "the list to close on Tab" list_closed
xdotool key Return
expect_files "the fifth photo named beach_3 from the list" \
    "beach.png=IMG_1.png beach_1.png=IMG_2.png beach_2.png=IMG_3.png boat.png=IMG_4.png beach_3.png=IMG_5.png IMG_6.png=IMG_6.png"

# Up, Up: the name given before the last.
xdotool key Up Up Return
expect_files "the last photo named boat_1 with Up, Up" \
    "beach.png=IMG_1.png beach_1.png=IMG_2.png beach_2.png=IMG_3.png boat.png=IMG_4.png beach_3.png=IMG_5.png boat_1.png=IMG_6.png"
wait_for 10 "the 'Done:)' notice" box_up "$title"
xdotool key Return

echo "PASS: a burst named with Up and Return (beach, beach_1, beach_2), boat typed in full while the list was up, beach taken with Tab, boat again with Up, Up"
