#!/usr/bin/env bash
# The real game on a real X server with a window manager: it opens maximized,
# paints the machine in its colours, fitted to the window, and "esci" ends it
# with status 0.
#   window_smoke.sh PROGRAM SCREENSHOT
set -euo pipefail
program=$1
shot=$2

if [ -z "${RZ47_SMOKE_INNER:-}" ]; then
  export RZ47_SMOKE_INNER=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

fail() { echo "FAIL: $*" >&2; exit 1; }

# Without a window manager a maximized request is ignored.
openbox >/dev/null 2>&1 &
wm=$!
sleep 1

# The game tells where its controls lie each time its window settles.
log=$(mktemp)
# The game keeps the pupil's notebook in the user's data folder: this run gets its own.
data=$(mktemp -d)
export XDG_DATA_HOME=$data
trap 'kill $wm 2>/dev/null || true; rm -rf "$log" "$data"' EXIT
RZ47_BENCH=1 "$program" 2>"$log" &
game=$!

window=$(timeout 20 xdotool search --sync --onlyvisible --name '^RZ47$' | head -n 1) || fail "no RZ47 window"
# The lamps tick once a second; give the first paint and a tick time.
sleep 2
kill -0 "$game" 2>/dev/null || fail "the game ended by itself"

eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" -ge 1000 ] && [ "$HEIGHT" -ge 700 ] || fail "window not maximized: ${WIDTH}x${HEIGHT}"
import -window root "$shot"

# The pixels of a strip of the screenshot as "x y r,g,b" lines.
strip() {  # width height x y
  convert "$shot" -crop "$1x$2+$3+$4" +repage -depth 8 txt:- |
    sed -nE 's/^([0-9]+),([0-9]+): \(([0-9]+),([0-9]+),([0-9]+).*/\1 \2 \3,\4,\5/p' |
    awk -v dx="$3" -v dy="$4" '{ print $1 + dx, $2 + dy, $3 }'
}
pixel() { strip 1 1 "$1" "$2" | awk '{ print $3 }'; }

# The drawing is fitted to the window: "esperimento", 201 x 33 pixels at
# (160, 440) as drawn, tells its scale and where its corner lies.
set -- $(awk '$1 == "at" && $2 == "exp" { line = $3 " " $4 " " $5 } END { print line }' "$log")
[ $# -eq 3 ] || fail "the game told no place of esperimento"
permille=$(((1000 * $3 + 100) / 201))
left=$(($1 - (160 * permille + 500) / 1000))
top=$(($2 - (440 * permille + 500) / 1000))
[ "$permille" -ge 1000 ] || fail "the drawing at $permille thousandths of its size in a window ${WIDTH}x${HEIGHT}"
echo "window ${WIDTH}x${HEIGHT}, machine drawing at $left,$top, $permille thousandths of its size"

check() {  # name x y expected, x and y on the machine drawing as drawn
  local got
  got=$(pixel $((left + ($2 * permille + 500) / 1000)) $((top + ($3 * permille + 500) / 1000)))
  [ "$got" = "$4" ] || fail "$1 at ($2,$3): $got, expected $4"
  echo "ok: $1 $got"
}
check "window" 100 300 "192,0,0"
check "Shape1" 90 130 "192,255,255"
check "Shape8" 620 420 "0,0,0"
check "Shape2" 52 52 "0,0,0"

# esci, from the file menu, with the keyboard as a pupil could.
# The menu bar lies just above the machine's area, whose top the drawing's
# bare margin of 16 pixels as drawn leaves out of sight.
xdotool mousemove 15 $((top + (16 * permille + 500) / 1000 - 8)) click 1
sleep 0.5
xdotool key Down Down Down Return

status=0
for _ in $(seq 1 50); do
  kill -0 "$game" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$game" 2>/dev/null && { kill "$game"; fail "esci did not end the game"; }
wait "$game" || status=$?
[ "$status" -eq 0 ] || fail "the game ended with status $status"
echo "ok: esci ended the game with status 0"
