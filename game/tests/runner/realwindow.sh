#!/usr/bin/env bash
# The runner in a real window: on a virtual X display (xvfb-run) through SDL's x11 driver, the
# runner plays a scripted input on the main menu that hovers its first button and then quits
# through the quit button and its question. At the script's hold the test takes a picture of
# the game's window (xwd, found with xdotool), converts it to PNG with ImageMagick's convert and
# keeps it as a test artefact; the hovered button must show lit in it (white caption pixels)
# and the button below it unlit. The runner must end with code 0.
#   realwindow.sh RUNNER WORK SCRIPT HOLD_FRAME PICTURE
# Exits 77 (skipped) when a tool of the virtual display is not installed.
set -uo pipefail

if [ "${1:-}" != "--inside" ]; then
    for tool in xvfb-run Xvfb xauth xdotool xwd convert; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "realwindow: skipped: $tool is not installed (the test-only packages xvfb," \
                "xauth, xdotool, x11-apps and imagemagick)"
            exit 77
        fi
    done
    # The screen is the size of the game's window (without a window manager the window keeps its
    # own size), so that the whole window is on it.
    exec xvfb-run -a -s "-screen 0 960x720x24 -nolisten tcp" "$0" --inside "$@"
fi
shift
runner=$1 work=$2 script=$3 holdFrame=$4 picture=$5

rm -rf "$work"
mkdir -p "$work/home" "$(dirname "$picture")"
rm -f "$picture"
hold="$work/hold"
log="$work/runner.log"

JX_HOME="$work/home" SDL_VIDEODRIVER=x11 "$runner" --script "$script" \
    --hold-at "$holdFrame" "$hold" --record "$work/record.txt" >"$log" 2>&1 &
pid=$!

fail() {
    echo "realwindow: $*"
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    echo "---- the runner's output"
    cat "$log"
    exit 1
}

# The runner writes the hold file once the script reaches its frame.
for _ in $(seq 1 1200); do
    [ -e "$hold" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
[ -e "$hold" ] || fail "the runner never reached the hold at frame $holdFrame"

# The game's window, named after the program.
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Jx ' | head -n 1)
[ -n "$window" ] || fail "no window of the game on the display"
xwd -silent -id "$window" -out "$work/window.xwd" || fail "xwd could not take the window"
convert "xwd:$work/window.xwd" "png:$picture" || fail "convert could not write $picture"
rm -f "$hold"
wait "$pid"
code=$?
[ "$code" -eq 0 ] || fail "the runner ended with code $code"
cat "$log"

# The window shows the menus' 640x480 base scaled to its size.
read -r width height < <(convert "$picture" -format '%w %h' info:)
[ "$((width * 3))" -eq "$((height * 4))" ] && [ "$width" -ge 640 ] ||
    fail "the window's picture is ${width}x$height, not 4:3 of at least 640x480"
# White caption pixels (the lit caption is white, the others blue) in a button's box (128 x 24
# at x, y on the base).
whitePixels() {
    local box="$((128 * width / 640))x$((24 * width / 640))+$(($1 * width / 640))+$(($2 * width / 640))"
    convert "$picture" -crop "$box" +repage -fx 'r>0.8&&g>0.8&&b>0.8' \
        -format '%[fx:round(mean*w*h)]' info:
}
lit=$(whitePixels 256 100)
unlit=$(whitePixels 256 144)
echo "realwindow: the picture $picture: $lit white pixels in the hovered button, $unlit in the next"
[ "$lit" -gt 20 ] || fail "the hovered button is not lit in the picture"
[ "$unlit" -eq 0 ] || fail "the button below the pointer is lit in the picture"
grep -q '^question box open' "$work/record.txt" || fail "the game quit without its question"
echo "realwindow: the game quit through its question with code 0"
