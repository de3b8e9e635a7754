#!/usr/bin/env bash
# The X server goes away while Bix's pictures are being drawn on their worker
# thread: the X library ends the game with exit(), which must not crash. A
# burst of zoom keys at 1024x768 makes Bix redraw at every step (his strip's
# height follows the zoom), and the server is killed at several moments into
# it. (The window closed mid-drawing is tests/ui/tutor/test_tutor_exit.cpp's.)
#   tutor_exit.sh PROGRAM
set -uo pipefail
program=$(readlink -f "$1")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/rz47-tutor-exit.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# The first visible window of that title, within 60 s.
visible() {
  local found
  for _ in $(seq 300); do
    found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
    [ -n "$found" ] && { echo "$found"; return 0; }
    sleep 0.2
  done
  return 1
}

# One round: its own X server and window manager, the game, the burst, then
# the server killed after `delay` seconds. Prints the game's exit status.
round() {  # delay
  local delay=$1 display x wm game window burst watchdog status
  # The server picks a free display itself and writes its number when it
  # listens: a number drawn at random could be another test's server.
  rm -f "$scratch/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" >/dev/null 2>&1 &
  x=$!
  for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
  display=$(head -n 1 "$scratch/display")
  [ -n "$display" ] || { echo "no X server" >&2; echo 255; return; }
  export DISPLAY=":$display"
  for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
  openbox >/dev/null 2>&1 &
  sleep 0.5
  wm=$!
  (cd "$scratch" && QT_QPA_PLATFORM=xcb exec "$program") >"$scratch/game.log" 2>&1 &
  game=$!
  window=$(visible '^RZ47$') || echo "no game window" >&2
  # Bix first shows in the introduction.
  visible '^Bix$' >/dev/null
  (for _ in $(seq 60); do xdotool key --window "$window" ctrl+plus ctrl+minus; done) >/dev/null 2>&1 &
  burst=$!
  sleep "$delay"
  kill -9 "$x"
  # A game that does not end within 30 s is ended, and counts as a fault.
  (sleep 30 >/dev/null 2>&1 && kill -9 "$game" 2>/dev/null && echo "the game did not end within 30 s") >&2 &
  watchdog=$!
  wait "$game"
  status=$?
  kill "$watchdog" 2>/dev/null
  wait "$watchdog" 2>/dev/null
  kill "$burst" "$wm" 2>/dev/null
  kill -9 "$x" 2>/dev/null
  wait "$x" 2>/dev/null
  if grep -E "AddressSanitizer|runtime error|Segmentation" "$scratch/game.log" >&2; then
    status=255
  fi
  [ "$status" -lt 128 ] || tail -n 20 "$scratch/game.log" >&2
  echo "$status"
}

for delay in 0.1 0.2 0.3 0.4 0.5 0.6 0.8 1.0; do
  status=$(round "$delay")
  echo "X server killed ${delay}s into the burst: exit status $status"
  # The X library's exit() gives 1; a signal would give 128 and more.
  [ "$status" -lt 128 ] || fail "the game crashed when the X server went (${delay}s)"
done

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }
echo "all checks passed"
