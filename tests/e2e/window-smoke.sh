#!/usr/bin/env bash
# End-to-end smoke test of the real main window, under its own Xvfb, driven with real input.
#   tests/e2e/window-smoke.sh PATH/TO/kez-photo-voreruz
# Loads a one-photo list through "List > Load list..." and checks on screen that the photo is
# shown, then one naming a 1-bit palette picture, which must keep its colour. Exit 0: passed;
# 1: failed (screenshot saved next to the build); 77: tools missing (skip).
test_name=window-smoke
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

# A point inside the image view near its top-left, relative to the window (the view starts
# about 19 px down, right below the menu bar), and one further in that a 400x300 photo at the
# view's top-left still covers, with or without scaling.
probes=("50 60" "300 250")
probes_red() {
    local p
    for p in "${probes[@]}"; do
        # shellcheck disable=SC2086
        [[ "$(rgb_at $p)" == "255,0,0" ]] || return 1
    done
}
probes_not_red() {
    local p
    for p in "${probes[@]}"; do
        # shellcheck disable=SC2086
        [[ "$(rgb_at $p)" != "255,0,0" ]] || return 1
    done
}

# A solid red photo and a list naming it, with a Windows line ending.
convert -size 400x300 'xc:#ff0000' "$tmp/photo.png"
printf '%s\r\n' "$tmp/photo.png" >"$tmp/list.txt"
sums_before=$(cd "$tmp" && sha256sum photo.png list.txt)

start_xvfb
start_app
# Red later can only come from the photo.
probes_not_red || fail "the image view is already red before any list was loaded"

load_list "$tmp/list.txt"
photo_shown() { snap && probes_red; }
wait_for 15 "the red photo in the image view (window +50,+60 and +300,+250)" photo_shown

# A blue picture larger than the view that ImageMagick writes as a 1-bit palette PNG: drawn blue
# across its band (650x162 of the view), not as black-and-white noise.
convert -size 2000x500 xc:blue "$tmp/wide.png"
printf '%s\r\n' "$tmp/wide.png" >"$tmp/wide.txt"
load_list "$tmp/wide.txt"
wide_blue() { snap && [[ "$(rgb_at 50 60)" == "0,0,255" && "$(rgb_at 300 100)" == "0,0,255" ]]; }
wait_for 15 "the 1-bit blue picture drawn blue (window +50,+60 and +300,+100)" wide_blue

sums_after=$(cd "$tmp" && sha256sum photo.png list.txt 2>&1) || true
[[ "$sums_after" == "$sums_before" ]] || fail "the list file or the photo changed on disk:
before: $sums_before
after:  $sums_after"

echo "PASS: window '$title' ${WIDTH}x${HEIGHT} opened; List > Load list... with real input showed the listed photo, and a 1-bit blue one blue; files untouched"
