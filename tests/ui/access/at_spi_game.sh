#!/usr/bin/env bash
# A game played with the keyboard alone on the real program, under Xvfb with
# a window manager, and its displays read back through the AT-SPI bus as a
# screen reader reads them.
#   at_spi_game.sh PROGRAM
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
# Debian's own Python: the AT-SPI bindings are its package.

if [ -z "${RZ47_ATSPI_INNER:-}" ]; then
  export RZ47_ATSPI_INNER=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- "$0" "$@"
fi

fail() { echo "FAIL: $*" >&2; exit 1; }

openbox >/dev/null 2>&1 &
wm=$!
game=
# The game keeps the pupil's notebook in the user's data folder: this run gets its own.
data=$(mktemp -d)
export XDG_DATA_HOME=$data
cleanup() {
  [ -n "$game" ] && kill "$game" 2>/dev/null || true
  kill "$wm" 2>/dev/null || true
  rm -rf "$data"
}
trap cleanup EXIT
sleep 1

# The program joins the accessibility bus only if the bus is up when it starts,
# as it is on a desktop with a screen reader.
dbus-send --session --dest=org.a11y.Bus --print-reply /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null ||
  fail "no accessibility bus"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export QT_ACCESSIBILITY=1
"$program" &
game=$!

window=$(timeout 20 xdotool search --sync --onlyvisible --name '^RZ47$' | head -n 1) || fail "no RZ47 window"
xdotool windowactivate --sync "$window" 2>/dev/null || true
# Let the start-up sequence run: the window is active, the level box has the focus.
/usr/bin/python3 "$here/read_displays.py" rz47 "risultato 1: Output" "ingresso: Input" >/dev/null ||
  fail "the displays are not on the accessibility bus"

# Level 1, red gears, input 5, experiment: keys only, from the level box.
play() { xdotool key --delay 120 "$@"; sleep 0.5; }
play Down                     # Combo2: livello1
play Tab Down                 # Combo1: rosso
play Tab Right Right Right Right Right Return   # Slider1 at 5, clicked
play Tab Return               # exp

shown=$(/usr/bin/python3 "$here/read_displays.py" rz47 "ingresso: 5" "risultato 1: *" "risultato 2: *") ||
  fail "after the experiment the displays read: $(echo $shown)"
echo "$shown"
for n in 1 2; do
  line=$(grep "^risultato $n: " <<<"$shown" | head -n 1)
  value=${line#risultato $n: }
  [[ "$value" =~ ^(-?[0-9]+|impossibile)$ ]] || fail "risultato $n reads \"$value\""
  echo "ok: risultato $n is $value"
done
kill -0 "$game" 2>/dev/null || fail "the game ended by itself"

# The menu bar by a lone Alt: file, then esci (the last item, one up from the
# first), ends the game with status 0.
play alt Return Up Return
for _ in $(seq 1 50); do
  kill -0 "$game" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$game" 2>/dev/null && fail "Alt, file, esci did not end the game"
status=0
wait "$game" || status=$?
game=
[ "$status" -eq 0 ] || fail "the game ended with status $status"
echo "ok: Alt, file, esci ended the game"
