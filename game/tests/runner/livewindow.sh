#!/usr/bin/env bash
# The game played in a real window by a tool at the screen: on a virtual X display (xvfb-run)
# through SDL's x11 driver, the runner's live scene (--live) takes only the window system's input,
# and xdotool gives it as a player would: the pointer over the main menu's skirmish button (a
# picture of the window: the button lit, the quit button not), a click on it, a click on the
# skirmish lobby's player count, four players and its OK button, Space over the level's intro, a
# click on a vehicle (one selected), a band dragged over both (a picture while the band shows: its
# four red edges; both selected once let go), and a click on the ground beyond them: both vehicles
# take a move order and drive there. Then a factory: a right click opens its command panel (a
# picture of it), a click on its light tank's entry orders a build; Ctrl+1 stores the selection as group
# 1 and 1 recalls it; P opens the pause box and P closes it; Escape opens the in-game menu, which
# pauses the game, and Escape again closes it and the game runs on. The
# runner tells where things are in the window, in its status file; the pictures are kept as test
# artefacts. The runner must end with code 0.
#   livewindow.sh RUNNER WORK ARTEFACTS
# Exits 77 (skipped) only when a tool of the virtual display is not installed.
set -uo pipefail

if [ "${1:-}" != "--inside" ]; then
    for tool in xvfb-run Xvfb xauth xdotool xwd convert compare; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "livewindow: skipped: $tool is not installed (the test-only packages xvfb," \
                "xauth, xdotool, x11-apps and imagemagick)"
            exit 77
        fi
    done
    # The screen is the size of the game's window (without a window manager the window keeps its
    # own size), so that the whole window is on it.
    exec xvfb-run -a -s "-screen 0 960x720x24 -nolisten tcp" "$0" --inside "$@"
fi
shift
runner=$1 work=$2 artefacts=$3

rm -rf "$work"
mkdir -p "$work/home" "$artefacts"
status="$work/status.txt"
log="$work/runner.log"
litPicture="$artefacts/live_button_lit.png"
bandPicture="$artefacts/live_band.png"
factoryPicture="$artefacts/live_factory.png"
panelPicture="$artefacts/live_panel.png"
rm -f "$litPicture" "$bandPicture" "$factoryPicture" "$panelPicture"
: >"$status"

JX_HOME="$work/home" SDL_VIDEODRIVER=x11 "$runner" --live "$status" >"$log" 2>&1 &
pid=$!

fail() {
    echo "livewindow: $*"
    # A close request in the level asks its question first: the runner is ended outright.
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    echo "---- the runner's status"
    cat "$status"
    echo "---- the runner's output"
    cat "$log"
    exit 1
}

# Fails when the runner told a fault or ended while the script waited for what is named.
stillRunning() {
    grep -q '^fault ' "$status" && fail "the runner failed: $(grep '^fault ' "$status")"
    kill -0 "$pid" 2>/dev/null || fail "the runner ended while waiting for '$1'"
}

# Waits until a status line matches the pattern (a fault line or the runner's end fails).
awaitLine() {
    local pattern=$1 seconds=${2:-60}
    for _ in $(seq 1 $((seconds * 10))); do
        if grep -qE "$pattern" "$status"; then
            echo "livewindow: at $SECONDS s: $(grep -E "$pattern" "$status" | tail -n 1)"
            return 0
        fi
        stillRunning "$pattern"
        sleep 0.1
    done
    fail "no status line '$pattern' in $seconds s"
}

# Waits until the last status line of a word holds the numbers given, each within two window
# pixels (the game's pointer lives on a coarser frame than the window's pixels).
awaitNear() {
    local word=$1 seconds=$2
    shift 2
    local -a want=("$@") got
    local i near
    for _ in $(seq 1 $((seconds * 10))); do
        read -r -a got <<<"$(field "$word")"
        near=${#got[@]}
        [ "$near" -eq "${#want[@]}" ] || near=0
        for i in "${!want[@]}"; do
            [ "$near" -gt 0 ] && [ "${got[i]}" -ge $((want[i] - 2)) ] &&
                [ "${got[i]}" -le $((want[i] + 2)) ] || near=0
        done
        if [ "$near" -gt 0 ]; then
            echo "livewindow: at $SECONDS s: $word ${got[*]}"
            return 0
        fi
        stillRunning "$word ${want[*]}"
        sleep 0.1
    done
    fail "no status line '$word ${want[*]}' (within two pixels) in $seconds s"
}

# The last status line that starts with the words, without them.
field() {
    grep "^$1 " "$status" | tail -n 1 | cut -c$((${#1} + 2))-
}

# A picture of the game's window, taken while the runner holds between two frames.
picture() {
    local out=$1 held
    held=$(grep -c '^held$' "$status")
    touch "$status.hold"
    for _ in $(seq 1 300); do
        [ "$(grep -c '^held$' "$status")" -gt "$held" ] && break
        kill -0 "$pid" 2>/dev/null || fail "the runner ended before it held"
        sleep 0.1
    done
    [ "$(grep -c '^held$' "$status")" -gt "$held" ] || fail "the runner did not hold"
    xwd -silent -id "$window" -out "$work/window.xwd" || fail "xwd could not take the window"
    rm -f "$status.hold"
    convert "xwd:$work/window.xwd" "png:$out" || fail "convert could not write $out"
}

# Pixels in a box of a picture that pass an ImageMagick test: box as W H X Y.
countPixels() {
    local picture=$1 test=$2 w=$3 h=$4 x=$5 y=$6
    convert "$picture" -crop "${w}x$h+$x+$y" +repage -fx "$test" \
        -format '%[fx:round(mean*w*h)]' info:
}

# Waits until the last status line of a word says the value.
awaitLast() {
    local word=$1 value=$2 seconds=$3
    for _ in $(seq 1 $((seconds * 10))); do
        if [ "$(field "$word")" = "$value" ]; then
            echo "livewindow: at $SECONDS s: $word $value"
            return 0
        fi
        stillRunning "$word $value"
        sleep 0.1
    done
    fail "the last status line '$word' is '$(field "$word")', not '$value', after $seconds s"
}

# A key held long enough for a frame to read it down.
press() {
    xdotool keydown "$1"
    sleep 0.3
    xdotool keyup "$1"
    sleep 0.3
}

click() {
    xdotool mousemove --sync --window "$window" "$1" "$2"
    sleep 0.2
    xdotool mousedown 1
    sleep 0.2
    xdotool mouseup 1
}

# Waits until more status lines than the count given match the pattern.
awaitMore() {
    local pattern=$1 count=$2 seconds=$3
    for _ in $(seq 1 $((seconds * 10))); do
        [ "$(grep -cE "$pattern" "$status")" -gt "$count" ] && return 0
        stillRunning "$pattern"
        sleep 0.1
    done
    fail "no new status line '$pattern' in $seconds s"
}

# A click in the level, button 1 (left) or 3 (right): the button stays down until a frame has read
# it, and the next step waits for a frame to read it up (a loaded machine may play its frames
# further apart than a quick click lasts, and a press and release read in one frame are no click).
levelClick() {
    local button=$1 x=$2 y=$3 prefix='' pressed released
    [ "$button" -eq 3 ] && prefix='right '
    pressed=$(grep -c "^${prefix}pressed " "$status")
    released=$(grep -c "^${prefix}released\$" "$status")
    xdotool mousemove --sync --window "$window" "$x" "$y"
    sleep 0.2
    xdotool mousedown "$button"
    awaitMore "^${prefix}pressed " "$pressed" 20
    xdotool mouseup "$button"
    awaitMore "^${prefix}released\$" "$released" 20
}

# ---- The main menu
awaitLine '^button quit ' 120
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Jx ' | head -n 1)
[ -n "$window" ] || fail "no window of the game on the display"
xdotool windowfocus --sync "$window" 2>/dev/null || true
read -r sx sy sw sh <<<"$(field 'button skirmish')"
read -r qx qy qw qh <<<"$(field 'button quit')"
# The pointer comes from beside the menu onto the button's middle; the button lights at the
# pointer's next frames.
xdotool mousemove --sync --window "$window" 20 20
xdotool mousemove --sync --window "$window" $((sx + sw / 2)) $((sy + sh / 2))
lit=0
for _ in 1 2 3 4 5; do
    sleep 0.5
    picture "$litPicture"
    lit=$(countPixels "$litPicture" 'r>0.8&&g>0.8&&b>0.8' "$sw" "$sh" "$sx" "$sy")
    [ "$lit" -gt 20 ] && break
done
unlit=$(countPixels "$litPicture" 'r>0.8&&g>0.8&&b>0.8' "$qw" "$qh" "$qx" "$qy")
echo "livewindow: $litPicture: $lit white pixels in the skirmish button, $unlit in the quit button"
[ "$lit" -gt 20 ] || fail "the skirmish button under the pointer is not lit in $litPicture"
[ "$unlit" -eq 0 ] || fail "the quit button away from the pointer is lit in $litPicture"
xdotool mousedown 1
sleep 0.2
xdotool mouseup 1

# ---- The skirmish lobby, the level and its intro
# The skirmish map is one for four players: the lobby's player count is set to four.
awaitLine '^lobby players ' 60
read -r px py <<<"$(field 'lobby players')"
click "$px" "$py"
awaitLine '^lobby four ' 20
read -r fx fy <<<"$(field 'lobby four')"
click "$fx" "$fy"
awaitLine '^lobby ok ' 20
read -r ox oy <<<"$(field 'lobby ok')"
click "$ox" "$oy"
awaitLine '^intro$' 120
# Space skips the intro flight; pressed again until the level's places are told.
for _ in $(seq 1 30); do
    grep -q '^ground ' "$status" && break
    xdotool keydown space
    sleep 0.2
    xdotool keyup space
    sleep 1
done
awaitLine '^ground ' 30
read -r ux0 uy0 <<<"$(field 'unit 0')"
read -r ux1 uy1 <<<"$(field 'unit 1')"
read -r gx gy <<<"$(field ground)"
echo "livewindow: vehicles at $ux0,$uy0 and $ux1,$uy1, the ground at $gx,$gy in the window"

# ---- A click on a vehicle
levelClick 1 "$ux0" "$uy0"
awaitLine '^selected 1$' 20

# ---- A band over both, pictured while it shows
margin=30
bx0=$(((ux0 < ux1 ? ux0 : ux1) - margin)) by0=$(((uy0 < uy1 ? uy0 : uy1) - margin))
bx1=$(((ux0 > ux1 ? ux0 : ux1) + margin)) by1=$(((uy0 > uy1 ? uy0 : uy1) + margin))
xdotool mousemove --sync --window "$window" "$bx0" "$by0"
sleep 0.2
xdotool mousedown 1
# The drag goes on once the game has read the press where it was made.
awaitNear pressed 20 "$bx0" "$by0"
xdotool mousemove --sync --window "$window" $(((bx0 + bx1) / 2)) $(((by0 + by1) / 2))
sleep 0.2
xdotool mousemove --sync --window "$window" "$bx1" "$by1"
awaitNear band 20 "$bx0" "$by0" "$bx1" "$by1"
picture "$bandPicture"
read -r x0 y0 x1 y1 <<<"$(field band)"
# The band's edges as drawn, three pixels thick at the window's scale, short of the corners
# (where the pointer's own picture is drawn); the same strip well inside the band for contrast.
red='r>0.45&&r>g+0.15&&r>b+0.15'
length=$((x1 - x0 - 20)) height=$((y1 - y0 - 20))
edges=0
for box in "$length 3 $((x0 + 10)) $((y0 - 1))" "$length 3 $((x0 + 10)) $((y1 - 1))" \
    "3 $height $((x0 - 1)) $((y0 + 10))" "3 $height $((x1 - 1)) $((y0 + 10))"; do
    # shellcheck disable=SC2086
    n=$(countPixels "$bandPicture" "$red" $box)
    echo "livewindow: $n red pixels on the band's edge at $box"
    read -r w h _ _ <<<"$box"
    [ "$((n * 2))" -ge "$((w > h ? w : h))" ] && edges=$((edges + 1))
done
inside=$(countPixels "$bandPicture" "$red" "$length" 3 $((x0 + 10)) $(((y0 + y1) / 2 + 8)))
echo "livewindow: $bandPicture: $edges edges of the band drawn red, $inside red pixels inside"
[ "$edges" -eq 4 ] || fail "the band's four edges are not drawn in $bandPicture"
[ "$((inside * 4))" -lt "$length" ] || fail "the band's inside is as red as its edges"
xdotool mouseup 1
awaitLine '^selected 2$' 20

# ---- A click on the ground: both vehicles drive there. The pointer rests there a second first:
# under load a frame can take longer than the click's pauses, and a press read in the frame of the
# move would still pick at the band's end, beside a vehicle.
xdotool mousemove --sync --window "$window" "$gx" "$gy"
sleep 1
levelClick 1 "$gx" "$gy"
# An order is carried out frames after it is given: on a loaded machine that took 16 s.
awaitLine '^ordered 2$' 60

# ---- A factory: a right click opens its command panel, a click on its light tank's entry orders
# a build; a picture of the factory before and of the panel after (the entry hovered past the tool
# tip's second), which must differ around the entry.
awaitLine '^factory ' 90
read -r fx fy <<<"$(field factory)"
xdotool mousemove --sync --window "$window" "$fx" "$fy"
sleep 0.5
picture "$factoryPicture"
levelClick 3 "$fx" "$fy"
awaitLine '^entry ' 20
read -r etype ex ey <<<"$(field entry)"
xdotool mousemove --sync --window "$window" "$ex" "$ey"
sleep 1.5
picture "$panelPicture"
box="48x48+$((ex - 24))+$((ey - 24))"
convert "$factoryPicture" -crop "$box" +repage "$work/before.png"
convert "$panelPicture" -crop "$box" +repage "$work/after.png"
changed=$(compare -metric AE -fuzz 5% "$work/before.png" "$work/after.png" null: 2>&1)
echo "livewindow: $panelPicture: $changed pixels around the entry differ from $factoryPicture"
[ "${changed%.*}" -gt 200 ] 2>/dev/null || fail "the panel's entry does not show in $panelPicture"
levelClick 1 "$ex" "$ey"
awaitLine "^build $etype\$" 60

# ---- Ctrl+1 stores the selection (the factory) as group 1, Space puts it aside, 1 recalls it
xdotool keydown ctrl
sleep 0.3
press 1
xdotool keyup ctrl
awaitLine '^group 1 1$' 20
press space
awaitLast selected 0 20
press 1
awaitLast selected 1 20

# ---- P opens the pause box and closes it; Escape opens the in-game menu and closes it again
press p
awaitLast state 5 20
press p
awaitLast state 1 20
press Escape
awaitLast state 5 20
press Escape
# As long as the other steps: a loaded machine may play its frames seconds apart.
awaitLast state 1 20
touch "$status.done"
awaitLine '^done$' 60
wait "$pid"
code=$?
[ "$code" -eq 0 ] || fail "the runner ended with code $code"
cat "$status"
cat "$log"
echo "livewindow: the vehicles were clicked, banded and sent over the ground in a real window"
