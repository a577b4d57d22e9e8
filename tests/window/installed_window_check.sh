#!/usr/bin/env bash
# Runs an installed copy of the messenger on the virtual X screen this runs
# under (2200 x 1400), in a folder of its own, as a user would: finds its
# window, writes a picture of it to the output folder, moves and resizes it,
# starts it again and finds it where it was left, then drags it by its title
# bar under a window manager and finds it there after the next start.
#   installed_window_check.sh <program> <output folder> <scale 100|200>
set -euo pipefail
program=$1 out=$2 scale=$3
factor=$((scale / 100))
work=$(mktemp -d /tmp/tvx-window-XXXXXX)
pid="" wm=""
finish() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$work/run.log" ] && tail -20 "$work/run.log" >&2; exit 1; }

cp "$program" "$work/Tarnovelix"

start() {
    "$work/Tarnovelix" -testmode >>"$work/run.log" 2>&1 &
    pid=$!
    window=""
    for _ in $(seq 1 100); do
        window=$(xdotool search --onlyvisible --name '^VelkChat$' 2>/dev/null | head -1 || true)
        [ -n "$window" ] && break
        sleep 0.2
    done
    [ -n "$window" ] || fail "no window appeared"
    sleep 1
}
geometry() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
    echo "$X $Y $WIDTH $HEIGHT"
}
quit() {
    kill -TERM "$pid"
    wait "$pid" || fail "the program ended with status $?"
    pid=""
}

start
width=$((1000 * factor)) height=$((620 * factor))
expected="$(((2200 - width) / 2)) $(((1400 - height) / 2)) $width $height"
[ "$(geometry)" = "$expected" ] || fail "first window at $(geometry), expected $expected"
import -window root -crop "${width}x${height}+$(((2200 - width) / 2))+$(((1400 - height) / 2))" \
    "$out/window-installed-$scale.png"

moved="$((40 * factor)) $((30 * factor)) $((1050 * factor)) $((680 * factor))"
read -r mx my mw mh <<<"$moved"
xdotool windowmove "$window" "$mx" "$my"
xdotool windowsize "$window" "$mw" "$mh"
# The position is saved a second after the last move.
sleep 2
[ "$(geometry)" = "$moved" ] || fail "moved window at $(geometry), expected $moved"
quit

# Started again, now under a window manager, which leaves it where it was.
openbox >/dev/null 2>&1 &
wm=$!
sleep 1
start
[ "$(geometry)" = "$moved" ] || fail "restarted window at $(geometry), expected $moved"

# A drag on the title bar moves the window through the window manager.
read -r x y w h <<<"$(geometry)"
xdotool mousemove $((x + w / 2)) $((y + 10 * factor))
sleep 0.3
xdotool mousedown 1
sleep 0.3
for step in 1 2 3 4 5; do
    xdotool mousemove $((x + w / 2 + step * 20)) $((y + 10 * factor + step * 16))
    sleep 0.1
done
xdotool mouseup 1
sleep 1
read -r dx dy _ _ <<<"$(geometry)"
[ $((dx - x)) -ge 60 ] && [ $((dy - y)) -ge 40 ] || fail "a drag moved the window from $x,$y to $dx,$dy"
dragged=$(geometry)
sleep 2
quit

# The place the drag left it at is where it opens next.
start
[ "$(geometry)" = "$dragged" ] || fail "window at $(geometry) after the drag, expected $dragged"
quit
echo "window checks passed at $scale %"
