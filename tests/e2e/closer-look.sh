#!/usr/bin/env bash
# End-to-end test of looking closer, in the real window under its own Xvfb, driven with the real
# mouse and keyboard, checked on the screen and on disk.
#   tests/e2e/closer-look.sh PATH/TO/kez-photo-voreruz
# Opens a 24-megapixel JPEG that is all one colour but for a chequer of single pixels near its
# bottom-right corner, types a name, holds Ctrl and the left button down on the corner of the
# fitted picture, and finds every pixel of the chequer on the screen; let go, the fitted view is
# back, and Return names the photo with the name typed before.
# Exit 0: passed; 1: failed; 77: tools missing (skip).
test_name=closer-look
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

photos="$tmp/photos"
mkdir "$photos"
# The chequer: 8 x 8 pixels, black where x + y is even, 16 pixels in from the corner.
points=()
for j in 0 1 2 3 4 5 6 7; do
    for i in 0 1 2 3 4 5 6 7; do
        (((i + j) % 2)) && points+=(-draw "point $((5984 + i)),$((3984 + j))")
    done
done
convert -size 6000x4000 'xc:rgb(200,150,60)' -fill black -draw 'rectangle 5984,3984 5991,3991' \
    -fill white "${points[@]}" -sampling-factor 1x1 -quality 100 "$photos/IMG_1.jpg"
sums[IMG_1.jpg]=$(sum_of IMG_1.jpg)

# The rectangle of the screen the photo's colour covers, as WxH+X+Y.
photo_box() { convert "$shot" -fuzz 6% -fill black +opaque 'rgb(200,150,60)' -trim -format '%wx%h%X%Y' info:; }
# Whether the 8 x 8 chequer shows pixel for pixel (within what JPEG changes) in the square of the
# screen of side 128 around X,Y, which reaches further below and to the right, where the corner of
# the photo at 100 % lies beyond the fitted picture's.
chequer_in() {
    convert "$shot" -crop "128x128+$(($1 - 80))+$(($2 - 80))" +repage -colorspace gray -depth 8 txt:- |
        awk -F'[,: ()]+' '
        NR > 1 { v[$1, $2] = $4 }
        END {
            for (y = 0; y <= 120; y++) for (x = 0; x <= 120; x++) {
                ok = 1
                for (j = 0; j < 8 && ok; j++) for (i = 0; i < 8 && ok; i++) {
                    want = (i + j) % 2 ? 255 : 0
                    d = v[x + i, y + j] - want
                    if (d < -48 || d > 48) ok = 0
                }
                if (ok) exit 0
            }
            exit 1
        }'
}

start_xvfb
start_app "$photos"
fitted() { snap && [[ "$(photo_box)" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] && ((BASH_REMATCH[1] > 600)); }
wait_for 20 "the photo fitted in the view" fitted
width=${BASH_REMATCH[1]} height=${BASH_REMATCH[2]} left=${BASH_REMATCH[3]} top=${BASH_REMATCH[4]}
corner_x=$((left + width - 1)) corner_y=$((top + height - 1))
chequer_in $corner_x $corner_y && fail "the chequer shows in the fitted view"

xdotool type --delay 20 closer
xdotool mousemove "$corner_x" "$corner_y"
sleep 0.3
xdotool keydown ctrl
sleep 0.3
xdotool mousedown 1
chequer_shown() { snap && chequer_in $corner_x $corner_y; }
wait_for 10 "every pixel of the chequer under the pointer at 100 %" chequer_shown
xdotool mouseup 1 keyup ctrl
back() { snap && ! chequer_in $corner_x $corner_y && [[ "$(photo_box)" == "${width}x${height}+${left}+${top}" ]]; }
wait_for 5 "the fitted view back" back

# The name box kept the focus and the name typed.
xdotool key Return
expect_files "the photo named closer" "closer.jpg=IMG_1.jpg"
wait_for 10 "the 'Done:)' notice" box_up "$title"
xdotool key Return

echo "PASS: the 24-megapixel photo's chequer shown pixel for pixel under Ctrl and the left button, the fitted view back on letting go, and the name typed before given"
