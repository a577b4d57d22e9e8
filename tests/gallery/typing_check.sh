#!/usr/bin/env bash
# typing_check.sh GALLERY PICTURE SCALE: under a virtual X screen, a click
# into the inputs page's first empty field and text typed with xdotool must
# show in the field (the field's pixels change by far more than a blinking
# caret); the inputs window is kept as PICTURE for a person to look at.
set -euo pipefail
gallery=$1 picture=$2 scale=$3
work=$(mktemp -d)
"$gallery" --scale "$scale" >"$work/gallery.log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT

scaled() { echo $(($1 * scale / 100)); }
# shot GEOMETRY FILE: that part of the screen.
shot() {
    import -window root "$work/screen.png"
    convert "$work/screen.png" -crop "$1" +repage "$2"
}
window=
for _ in $(seq 1 100); do
    window=$(xdotool search --onlyvisible --name '^Toolkit gallery: inputs$' 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    sleep 0.2
done
[ -n "$window" ] || { echo "the inputs window never showed"; cat "$work/gallery.log"; exit 1; }
sleep 1
eval "$(xdotool getwindowgeometry --shell "$window")"
# The "FlatInput, empty" field: below its caption in the first column.
field="$(scaled 200)x$(scaled 28)+$((X + $(scaled 10)))+$((Y + $(scaled 26)))"
xdotool mousemove $((X + $(scaled 40))) $((Y + $(scaled 36))) click 1
sleep 0.5
shot "$field" "$work/before.png"
xdotool type --delay 40 "Typed by a person"
sleep 0.5
shot "$field" "$work/after.png"
shot "${WIDTH}x${HEIGHT}+${X}+${Y}" "$picture"
changed=$(compare -metric AE "$work/before.png" "$work/after.png" null: 2>&1 || true)
changed=${changed%% *}
least=$((150 * scale * scale / 10000))
echo "pixels changed by typing: $changed (at least $least)"
[ "${changed%.*}" -ge "$least" ] || { echo "the typed text did not reach the field"; exit 1; }
