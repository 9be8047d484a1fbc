#!/usr/bin/env bash
# End-to-end test of naming a folder of photos in the real window, under its own Xvfb, driven
# with real keystrokes, checked on disk.
#   tests/e2e/rename-folder.sh PATH/TO/kez-photo-voreruz
# Loads five photos through "List > Load list...", names three of them "beach" by typing and
# pressing Return, tries a refused name, names the last two with a prefix and a suffix, and
# waits for the "Done:)" notice. Exit 0: passed; 1: failed; 77: tools missing (skip).
test_name=rename-folder
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

# Where the boxes of the bottom panel are, relative to the window: the panel starts 77 px
# above the window's bottom edge.
panel_y=$((564 - 77))
name_box=(243 $((panel_y + 24)))
prefix_box=(209 $((panel_y + 56)))
suffix_box=(552 $((panel_y + 56)))

photos="$tmp/photos"
mkdir "$photos"
# Five different photos, told apart afterwards by their checksums.
colours=(red green blue yellow magenta)
for i in 1 2 3 4 5; do
    convert -size 320x240 "xc:${colours[i - 1]}" "$photos/IMG_$i.jpg"
    printf '%s\r\n' "$photos/IMG_$i.jpg"
done >"$tmp/list.txt"
for i in 1 2 3 4 5; do sums[IMG_$i.jpg]=$(sum_of "IMG_$i.jpg"); done

click_at() { xdotool mousemove --window "$win" "$1" "$2" click 1; }
close_box() {
    xdotool key Return
    wait_for 10 "the box to close" only_main_window
}

start_xvfb
start_app
load_list "$tmp/list.txt"

# The first photo: the name box is clicked and its text selected by hand.
click_at "${name_box[@]}"
xdotool key ctrl+a
type_name beach
expect_files "the first photo renamed to beach.jpg" \
    "beach.jpg=IMG_1.jpg IMG_2.jpg=IMG_2.jpg IMG_3.jpg=IMG_3.jpg IMG_4.jpg=IMG_4.jpg IMG_5.jpg=IMG_5.jpg"
# From here on the next photo comes up with its name selected in the focused name box.
type_name beach
expect_files "the second photo renamed to beach_1.jpg" \
    "beach.jpg=IMG_1.jpg beach_1.jpg=IMG_2.jpg IMG_3.jpg=IMG_3.jpg IMG_4.jpg=IMG_4.jpg IMG_5.jpg=IMG_5.jpg"
type_name beach
after_three="beach.jpg=IMG_1.jpg beach_1.jpg=IMG_2.jpg beach_2.jpg=IMG_3.jpg IMG_4.jpg=IMG_4.jpg IMG_5.jpg=IMG_5.jpg"
expect_files "the third photo renamed to beach_2.jpg" "$after_three"

# A name that would leave the folder: the error box, captioned "Erro" alone, and every file
# stays where it was.
type_name "../away"
wait_for 10 "the 'Erro' box" box_up "Erro"
expect_files "every file left in place after the refused name" "$after_three"
[[ ! -e "$tmp/away.jpg" ]] || fail "the refused name moved a photo out of its folder"
close_box

# Prefix and suffix, then the fourth photo's name typed over again.
click_at "${prefix_box[@]}"
xdotool type --delay 20 -- "P-"
click_at "${suffix_box[@]}"
xdotool type --delay 20 -- "-x"
click_at "${name_box[@]}"
xdotool key ctrl+a
type_name beach
type_name beach
expect_files "the last two photos renamed to P-beach-x.jpg and P-beach-x_1.jpg" \
    "beach.jpg=IMG_1.jpg beach_1.jpg=IMG_2.jpg beach_2.jpg=IMG_3.jpg P-beach-x.jpg=IMG_4.jpg P-beach-x_1.jpg=IMG_5.jpg"

# The list is done: the notice, captioned with the program's title.
wait_for 10 "the 'Done:)' notice" box_up "$title"
close_box

echo "PASS: five photos named by typing and Return: beach, beach_1, beach_2, P-beach-x, P-beach-x_1; a refused name left every file in place; the Done notice came at the end"
