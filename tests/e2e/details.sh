#!/usr/bin/env bash
# End-to-end test of the photos' details in the prefix, in the real window under its own Xvfb,
# driven with real keystrokes, checked on disk.
#   tests/e2e/details.sh PATH/TO/kez-photo-voreruz
# Starts with --details, loads three photos, two of them taken in one second and the last with no
# date, types the prefix "{date} " and names all three "beach" with Return: the first two become
# "2024-07-03 beach.jpg" and "2024-07-03 beach_1.jpg", the third is refused with its error box
# and stays as it was. Exit 0: passed; 1: failed; 77: tools missing (skip).
test_name=details
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

# Where the boxes of the bottom panel are, relative to the window (see rename-folder.sh).
panel_y=$((564 - 77))
name_box=(243 $((panel_y + 24)))
prefix_box=(209 $((panel_y + 56)))

# Exif data holding only the date taken, 2024-07-03 14:05:33, as a JPEG's APP1 segment: the TIFF
# header, a first directory pointing to the Exif directory, which holds DateTimeOriginal.
exif_segment='\xff\xe1\x00\x48Exif\x00\x00'
exif_segment+='MM\x00\x2a\x00\x00\x00\x08'
exif_segment+='\x00\x01\x87\x69\x00\x04\x00\x00\x00\x01\x00\x00\x00\x1a\x00\x00\x00\x00'
exif_segment+='\x00\x01\x90\x03\x00\x02\x00\x00\x00\x14\x00\x00\x00\x2c\x00\x00\x00\x00'
exif_segment+='2024:07:03 14:05:33\x00'

photos="$tmp/photos"
mkdir "$photos"
colours=(red green blue)
for i in 1 2 3; do
    convert -size 320x240 "xc:${colours[i - 1]}" "$tmp/plain.jpg"
    if ((i < 3)); then
        { head -c 2 "$tmp/plain.jpg"; printf "$exif_segment"; tail -c +3 "$tmp/plain.jpg"; } >"$photos/IMG_$i.jpg"
    else
        mv "$tmp/plain.jpg" "$photos/IMG_$i.jpg"
    fi
    printf '%s\r\n' "$photos/IMG_$i.jpg"
done >"$tmp/list.txt"
for i in 1 2 3; do sums[IMG_$i.jpg]=$(sum_of "IMG_$i.jpg"); done

click_at() { xdotool mousemove --window "$win" "$1" "$2" click 1; }
# expect_names DESCRIPTION NAME=ORIGINAL...: as expect_files does, for names that hold spaces.
expect_names() {
    local what=$1 pair want
    shift
    want=$(for pair in "$@"; do printf '%s\n' "${pair%%=*}"; done | LC_ALL=C sort)
    names_are() { [[ "$(cd "$photos" && LC_ALL=C ls -1)" == "$want" ]]; }
    wait_for 10 "$what (folder: $(listing))" names_are
    for pair in "$@"; do
        [[ "$(sum_of "${pair%%=*}")" == "${sums[${pair#*=}]}" ]] || fail "$what: ${pair%%=*} is not the former ${pair#*=}"
    done
}

start_xvfb
start_app --details
load_list "$tmp/list.txt"

click_at "${prefix_box[@]}"
xdotool type --delay 20 -- "{date} "
click_at "${name_box[@]}"
xdotool key ctrl+a
type_name beach
expect_names "the first photo renamed to '2024-07-03 beach.jpg'" \
    "2024-07-03 beach.jpg=IMG_1.jpg" IMG_2.jpg=IMG_2.jpg IMG_3.jpg=IMG_3.jpg
type_name beach
after_two=("2024-07-03 beach.jpg=IMG_1.jpg" "2024-07-03 beach_1.jpg=IMG_2.jpg" IMG_3.jpg=IMG_3.jpg)
expect_names "the second photo, of the same second, renamed to '2024-07-03 beach_1.jpg'" "${after_two[@]}"

# No date taken: refused, and no name with a literal {date} nor a guessed date is given.
type_name beach
wait_for 10 "the 'Erro' box" box_up "Erro"
expect_names "the photo without a date left as it was" "${after_two[@]}"
xdotool key Return
wait_for 10 "the box to close" only_main_window

echo "PASS: with --details and the prefix '{date} ', two photos named beach became '2024-07-03 beach.jpg' and '2024-07-03 beach_1.jpg'; the photo with no date was refused and left in place"
