#!/usr/bin/env bash
# End-to-end test of renaming photos with their companion files in the real window, under its own
# Xvfb, driven with real keystrokes, checked on disk.
#   tests/e2e/companions.sh PATH/TO/kez-photo-voreruz
# A folder of RAW+JPEG+XMP triples (the XMP in each of its two conventions), the second with a clip
# that is a symbolic link to a file kept elsewhere, the JPEGs opened from the command line with
# --companions; names typed with Return; a companion's new name taken by another file on the way,
# which moves the whole group on to the next number. The RAW files are
# only bytes: the JPEGs are the list's photos. Exit 0: passed; 1: failed; 77: tools missing (skip).
test_name=companions
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

photos="$tmp/shoot"
mkdir "$photos"
colours=(red lime blue)
for i in 1 2 3; do
    convert -size 320x240 "xc:${colours[i - 1]}" "$photos/IMG_$i.JPG"
    head -c 4096 /dev/urandom >"$photos/IMG_$i.CR3"
done
# The sidecar in place of the extension, then the two that keep a file's whole name.
printf '<x:xmpmeta>one</x:xmpmeta>\n' >"$photos/IMG_1.xmp"
printf '<x:xmpmeta>two</x:xmpmeta>\n' >"$photos/IMG_2.CR3.xmp"
printf '<x:xmpmeta>three</x:xmpmeta>\n' >"$photos/IMG_3.JPG.xmp"
mkdir "$tmp/clips"
head -c 4096 /dev/urandom >"$tmp/clips/IMG_2.MOV"
ln -s "$tmp/clips/IMG_2.MOV" "$photos/IMG_2.MOV"

for name in $(cd "$photos" && ls); do sums[$name]=$(sum_of "$name"); done

start_xvfb
start_app --companions "$photos/IMG_1.JPG" "$photos/IMG_2.JPG" "$photos/IMG_3.JPG"

wait_for 10 "the first photo to be shown" shown "255,0,0"
type_name beach
expect_files "the first triple renamed to beach" \
    "beach.JPG=IMG_1.JPG beach.CR3=IMG_1.CR3 beach.xmp=IMG_1.xmp
     IMG_2.JPG=IMG_2.JPG IMG_2.CR3=IMG_2.CR3 IMG_2.CR3.xmp=IMG_2.CR3.xmp IMG_2.MOV=IMG_2.MOV
     IMG_3.JPG=IMG_3.JPG IMG_3.CR3=IMG_3.CR3 IMG_3.JPG.xmp=IMG_3.JPG.xmp"

wait_for 10 "the second photo to be shown" shown "0,255,0"
type_name beach
expect_files "the second triple renamed to beach_1, all three, and its clip's link" \
    "beach.JPG=IMG_1.JPG beach.CR3=IMG_1.CR3 beach.xmp=IMG_1.xmp
     beach_1.JPG=IMG_2.JPG beach_1.CR3=IMG_2.CR3 beach_1.CR3.xmp=IMG_2.CR3.xmp beach_1.MOV=IMG_2.MOV
     IMG_3.JPG=IMG_3.JPG IMG_3.CR3=IMG_3.CR3 IMG_3.JPG.xmp=IMG_3.JPG.xmp"
[[ "$(readlink "$photos/beach_1.MOV")" == "$tmp/clips/IMG_2.MOV" ]] ||
    fail "beach_1.MOV is not the link to the clip kept elsewhere"

# Another file has the name the third RAW would take: the whole group goes to sea_1.
printf 'not ours\n' >"$photos/sea.CR3"
sums[sea.CR3]=$(sum_of sea.CR3)
wait_for 10 "the third photo to be shown" shown "0,0,255"
type_name sea
expect_files "the third triple renamed to sea_1, sea.CR3 left alone" \
    "beach.JPG=IMG_1.JPG beach.CR3=IMG_1.CR3 beach.xmp=IMG_1.xmp
     beach_1.JPG=IMG_2.JPG beach_1.CR3=IMG_2.CR3 beach_1.CR3.xmp=IMG_2.CR3.xmp beach_1.MOV=IMG_2.MOV
     sea_1.JPG=IMG_3.JPG sea_1.CR3=IMG_3.CR3 sea_1.JPG.xmp=IMG_3.JPG.xmp sea.CR3=sea.CR3"

wait_for 10 "the 'Done:)' notice" box_up "$title"
xdotool key Return
wait_for 10 "the notice to close" only_main_window

echo "PASS: three RAW+JPEG+XMP triples renamed as groups by typing and Return: beach, beach_1 with its clip's link, and sea_1 past a RAW name taken"
