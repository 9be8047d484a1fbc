# Shared harness of the end-to-end tests: the real program under its own Xvfb, driven with real
# mouse and keyboard input through xdotool. Sourced by a test script after it sets
#   test_name   short name, used for the failure artefacts
# and passes the program's path as $1. Exits 77 (skip) when a tool is missing.
# shellcheck shell=bash
set -euo pipefail

app=${1:?usage: $0 PATH/TO/kez-photo-voreruz}
app=$(readlink -f "$app")
[[ -x "$app" ]] || { echo "FAIL: program not found or not executable: $app" >&2; exit 1; }

for tool in Xvfb xauth mcookie xdotool convert import; do
    command -v "$tool" >/dev/null 2>&1 || {
        echo "SKIP: '$tool' not found (needs packages xvfb, xauth, xdotool, imagemagick)" >&2
        exit 77
    }
done

title='Kez Photo Voreruz'
want_size=884x564

# Failure artefacts go to the build folder (the nearest parent of the program that has a
# CMakeCache.txt), or else to the current folder.
out=$PWD d=$(dirname "$app")
while [[ "$d" != / ]]; do
    [[ -f "$d/CMakeCache.txt" ]] && { out=$d; break; }
    d=$(dirname "$d")
done
fail_shot="$out/e2e-$test_name-failure.png"
fail_log="$out/e2e-$test_name-app.log"
rm -f "$fail_shot" "$fail_log"

unset DISPLAY   # never look at, or take screenshots of, the caller's display
tmp=$(mktemp -d)
xvfb_pid='' app_pid='' win=''
cleanup() {
    set +e   # the killed processes' statuses must not become the script's
    [[ -n "$app_pid" ]] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
# shellcheck disable=SC2064 # $sig is meant to expand now
for sig in INT TERM HUP; do trap "echo 'FAIL: interrupted by SIG$sig' >&2; exit 1" "$sig"; done
# Any unexpected command failure (set -e) says where it happened.
trap 'echo "FAIL: line $LINENO: \"$BASH_COMMAND\" failed" >&2' ERR

shot="$tmp/shot.png"   # the last screenshot taken
snap() { import -window root "$shot"; }

fail() {
    echo "FAIL: $*" >&2
    if [[ -n "${DISPLAY:-}" ]] && snap 2>/dev/null; then
        cp "$shot" "$fail_shot" && echo "Last screenshot: $fail_shot" >&2
    fi
    if [[ -s "$tmp/app.log" ]]; then
        cp "$tmp/app.log" "$fail_log"
        echo "Program output ($fail_log):" >&2
        sed 's/^/  | /' "$tmp/app.log" >&2
    fi
    exit 1
}

# wait_for SECONDS DESCRIPTION COMMAND...: polls COMMAND every 0.1 s until it succeeds.
wait_for() {
    local secs=$1 what=$2 deadline
    shift 2
    deadline=$((SECONDS + secs))
    until "$@"; do
        ((SECONDS < deadline)) || fail "timed out after ${secs}s waiting for $what"
        [[ -z "$app_pid" ]] || kill -0 "$app_pid" 2>/dev/null || fail "the program exited while waiting for $what"
        sleep 0.1
    done
}

# The photos' folder, $photos, checked on disk: a file's checksum, the folder's listing, and
# expect_files, which waits until the folder holds exactly the names given, each with the contents
# a file had at the start (kept in the array sums by the test, by name).
sum_of() { sha256sum <"$photos/$1" | cut -d' ' -f1; }
declare -A sums
listing() { (cd "$photos" && ls -1 | tr '\n' ' ' | sed 's/ $//'); }
# expect_files DESCRIPTION "NAME=ORIGINAL ...": the folder holds exactly these, each with the
# contents of the original file named.
expect_files() {
    local what=$1 pair names=()
    for pair in $2; do names+=("${pair%%=*}"); done
    files_are() { [[ "$(listing)" == "$(printf '%s\n' "${names[@]}" | sort | tr '\n' ' ' | sed 's/ $//')" ]]; }
    wait_for 10 "$what (folder: $(listing))" files_are
    for pair in $2; do
        [[ "$(sum_of "${pair%%=*}")" == "${sums[${pair#*=}]}" ]] || fail "$what: ${pair%%=*} is not the former ${pair#*=}"
    done
}

# rgb_at X Y: "R,G,B" of the last screenshot at window-relative X,Y.
rgb_at() {
    local x=$((win_x + $1)) y=$((win_y + $2))
    convert "$shot" -format "%[fx:round(255*p{$x,$y}.r)],%[fx:round(255*p{$x,$y}.g)],%[fx:round(255*p{$x,$y}.b)]" info:
}

# shown R,G,B: a fresh screenshot holds that colour in the middle of the view (each channel
# within 40 steps, which JPEG moves it by a few), where a photo of one colour is drawn.
shown() {
    local want got i
    snap || return 1
    IFS=, read -ra want <<<"$1"
    IFS=, read -ra got <<<"$(rgb_at 300 240)"
    for i in 0 1 2; do ((got[i] - want[i] < 40 && want[i] - got[i] < 40)) || return 1; done
}

# start_xvfb: our own X server on the first free display from :90 up. Its cookie keeps other
# sessions' clients out, and -noreset keeps it up whoever disconnects. It writes the display
# number to fd 3 once it accepts connections; it exits at once if the display was taken.
start_xvfb() {
    export XAUTHORITY="$tmp/Xauthority"
    : >"$XAUTHORITY"
    xvfb_ready() {
        kill -0 "$xvfb_pid" 2>/dev/null || return 2
        local line
        read -r line <"$tmp/display" && [[ -n "$line" ]]   # a whole line: the number is written
    }
    local n deadline
    for n in $(seq 90 129); do
        [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
        xauth add ":$n" . "$(mcookie)"
        : >"$tmp/display"
        Xvfb ":$n" -auth "$XAUTHORITY" -noreset -nolisten tcp -screen 0 1280x800x24 \
            -displayfd 3 3>"$tmp/display" 2>"$tmp/xvfb.log" &
        xvfb_pid=$!
        deadline=$((SECONDS + 10))
        until xvfb_ready || (($? == 2)) || ((SECONDS >= deadline)); do sleep 0.1; done
        xvfb_ready && break
        kill "$xvfb_pid" 2>/dev/null || true   # gone already if the display was taken
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=''
    done
    [[ -n "$xvfb_pid" ]] || fail "could not start Xvfb on any display from :90 to :129: $(cat "$tmp/xvfb.log")"
    export DISPLAY=":$n"
}

# start_app [ARG...]: the program with these arguments, shielded from the user's settings, desktop
# theme and scaling; waits for its main window with the right title and size to be drawn. Sets
# win, win_x, win_y.
start_app() {
    mkdir -p "$tmp/home" "$tmp/runtime" && chmod 700 "$tmp/runtime"
    unset QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS \
        QT_AUTO_SCREEN_SCALE_FACTOR QT_ENABLE_HIGHDPI_SCALING QT_FONT_DPI XDG_CURRENT_DESKTOP \
        DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID WAYLAND_DISPLAY
    export QT_QPA_PLATFORM=xcb HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/runtime" \
        XDG_CONFIG_HOME="$tmp/home/.config" XDG_CACHE_HOME="$tmp/home/.cache" XDG_DATA_HOME="$tmp/home/.local/share"
    (cd "$tmp" && exec "$app" "$@") >"$tmp/app.log" 2>&1 &
    app_pid=$!

    find_main() { win=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n1) && [[ -n "$win" ]]; }
    wait_for 20 "the main window '$title'" find_main
    local name
    name=$(xdotool getwindowname "$win")
    [[ "$name" == "$title" ]] || fail "window title is '$name', expected '$title'"
    # Drawn once the menu bar is no longer the black of the empty screen.
    painted() { geometry && snap && [[ "$(rgb_at 5 5)" != "0,0,0" ]]; }
    wait_for 10 "the window to be drawn" painted
    [[ "${WIDTH}x${HEIGHT}" == "$want_size" ]] || fail "window size is ${WIDTH}x${HEIGHT}, expected $want_size"
}

geometry() {   # sets X Y WIDTH HEIGHT, and win_x win_y for rgb_at
    local g
    g=$(xdotool getwindowgeometry --shell "$win") && eval "$g" && win_x=$X win_y=$Y
}

# The program's visible windows; menus, dialogs and message boxes are windows of their own.
app_windows() { xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null || true; }
visible_windows() { app_windows | wc -l; }
only_main_window() { [[ "$(app_windows)" == "$win" ]]; }

# type_name TEXT: types over the name box's selected text, then Return.
type_name() {
    xdotool type --delay 20 -- "$1"
    xdotool key Return
}

# box_up TITLE: a window of the program other than the main one, with this title, is shown.
box_up() {
    local w
    for w in $(app_windows); do
        [[ "$w" != "$win" && "$(xdotool getwindowname "$w")" == "$1" ]] && return 0
    done
    return 1
}

# A window of the program other than the main one has the keyboard focus.
other_window_focused() {
    local f
    f=$(xdotool getwindowfocus 2>/dev/null) && [[ "$f" != "$win" ]] && app_windows | grep -qx "$f"
}

# load_list FILE: "List" menu (first title on the menu bar) with a real click, then "Load
# list..." by keyboard (Add images..., a separator, Save list..., Load list...: Down x3), then
# the file's path typed into Qt's file dialog.
load_list() {
    menu_open() { (($(visible_windows) >= 2)); }
    xdotool mousemove --window "$win" 20 9 click 1
    wait_for 5 "the List menu to open" menu_open
    xdotool key Down Down Down Return
    wait_for 10 "the file dialog to open and take the focus" other_window_focused
    xdotool type --delay 15 "$1"
    xdotool key Return
    wait_for 10 "the file dialog to close" only_main_window
}
