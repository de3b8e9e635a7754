#!/usr/bin/env bash
# The real game on a real X server with a window manager: it opens maximized,
# paints the machine in its colours, and "esci" ends it with status 0.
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
trap 'kill $wm 2>/dev/null || true' EXIT
sleep 1

"$program" &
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

# The machine drawing starts under the title and menu bars, where the
# window's red begins, and its outline's black frame lies 48 pixels in.
top=$(strip 1 200 1000 0 | awk '$3 == "192,0,0" { print $2; exit }')
[ -n "$top" ] || fail "no red client area"
left=$(strip 200 1 0 $((top + 100)) | awk '$3 == "0,0,0" { print $1 - 48; exit }')
[ -n "$left" ] || fail "no machine drawn"
echo "window ${WIDTH}x${HEIGHT}, machine drawing at $left,$top"

check() {  # name x y expected, x and y on the machine drawing
  local got
  got=$(pixel $((left + $2)) $((top + $3)))
  [ "$got" = "$4" ] || fail "$1 at ($2,$3): $got, expected $4"
  echo "ok: $1 $got"
}
check "window" 900 300 "192,0,0"
check "Shape1" 90 130 "192,255,255"
check "Shape8" 620 420 "0,0,0"
check "Shape2" 52 52 "0,0,0"

# esci, from the file menu, with the keyboard as a pupil could.
xdotool mousemove $((left + 15)) $((top - 8)) click 1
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
