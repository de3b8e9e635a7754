# Shared by the end-to-end tests: the real game on its own X server with a
# window manager and a session bus, played with the keyboard alone and read
# back from the screen and over the accessibility bus.
#
# A test sources this file first thing with its own arguments (PROGRAM
# OUTPUT_FOLDER); the script is then run again inside xvfb-run and
# dbus-run-session, so every test has a display and a bus of its own.
set -euo pipefail

if [ -z "${RZ47_E2E_INNER:-}" ]; then
  export RZ47_E2E_INNER=1
  # A random first display number keeps parallel X servers apart; a test
  # may ask for another screen size in RZ47_E2E_SCREEN.
  exec xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 ${RZ47_E2E_SCREEN:-1280x1024}x24" \
    dbus-run-session -- "$0" "$@"
fi

program=$(realpath "$1")
mkdir -p "$2"
out=$(realpath "$2")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
test_name=$(basename "$0" .sh)

# The pupil's folder: the game's home (so the dialogs' settings and the
# documents folder are the test's own) and the record files.
work=$(mktemp -d)
mkdir -p "$work/home/Documents"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export QT_QPA_PLATFORM=xcb
# The program joins the accessibility bus when it starts only if asked to.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
cd "$work"

game=
wm=
cleanup() {
  if [ -n "$game" ]; then kill "$game" 2>/dev/null || true; wait "$game" 2>/dev/null || true; fi
  if [ -n "$wm" ]; then kill "$wm" 2>/dev/null || true; wait "$wm" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# A failure leaves the screen as it was in the output folder.
fail() {
  echo "FAIL: $*" >&2
  import -window root "$out/$test_name-failure.png" 2>/dev/null || true
  exit 1
}
ok() { echo "ok: $*"; }

openbox >/dev/null 2>&1 &
wm=$!
sleep 1
dbus-send --session --dest=org.a11y.Bus --print-reply /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null ||
  fail "no accessibility bus"

# The game's window title: "RZ47", or "RZ47 — record 2 di classe.txt" while
# a record's machine is on; a message box over the window bears the same.
title='^RZ47( .*)?$'

# Starts the game with the given arguments and waits for its window.
main_window=
start_game() {
  "$program" "$@" >"$work/game.log" 2>&1 &
  game=$!
  main_window=
  for _ in $(seq 1 200); do
    main_window=$(windows_named "$title" | grep -vxF -f <(dialogs_named "$title") | head -n 1 || true)
    [ -n "$main_window" ] && break
    kill -0 "$game" 2>/dev/null || fail "the game ended at start: $(tail -n 5 "$work/game.log")"
    sleep 0.1
  done
  [ -n "$main_window" ] || fail "no RZ47 window"
  activate "$main_window"
  probe "slider: valore di ingresso" >/dev/null || fail "the game's controls are not on the accessibility bus"
}

# Brings a window to the front for the keyboard. The window manager may
# refuse (a modal box keeps the focus over its window): give up after a while.
activate() { timeout 3 xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true; }

# Keys to the focused window, as a pupil types them.
keys() { xdotool key --delay 120 "$@"; sleep 0.5; }

# Waits until the accessibility bus shows every pattern (see atspi_probe.py)
# and prints what it shows.
probe() { "$here/atspi_probe.py" rz47 "$@"; }
expect() {  # what, then patterns
  local what=$1 shown
  shift
  shown=$(probe "$@" 2>&1) || fail "$what; the bus shows: $(grep -v 'menu item\|list item\|spia' <<<"$shown" | tr '\n' ';')"
  ok "$what"
}

# The visible windows named $1 (a pattern), and those of them that the
# window manager treats as dialogs.
windows_named() { xdotool search --onlyvisible --name "$1" 2>/dev/null || true; }
dialogs_named() {
  local w
  for w in $(windows_named "$1"); do
    xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG && echo "$w"
  done
  return 0
}
wait_dialog() {  # name pattern; prints the dialog's window
  local w
  for _ in $(seq 1 100); do
    w=$(dialogs_named "$1" | head -n 1)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  return 1
}
wait_no_dialog() {  # name pattern
  for _ in $(seq 1 50); do
    [ -z "$(dialogs_named "$1")" ] && return 0
    sleep 0.1
  done
  return 1
}

# "esci" from the file menu by the keyboard (a lone Alt, the file menu, its
# last entry); the game must end with status 0.
quit_game() {
  activate "$main_window"
  keys alt Return Up Return
  for _ in $(seq 1 50); do
    kill -0 "$game" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$game" 2>/dev/null && fail "esci did not end the game"
  local status=0
  wait "$game" || status=$?
  game=
  [ "$status" -eq 0 ] || fail "the game ended with status $status: $(tail -n 5 "$work/game.log")"
  ok "esci ended the game with status 0"
}

# One experiment from the slider: set the input to $1 (Page Up is a step of
# 5, Right a step of 1) and click the slider,
# then "esperimento" (the next on Tab), then back to the slider.
experiment() {
  local steps=() i
  for ((i = 0; i < $1 / 5; i++)); do steps+=(Prior); done
  for ((i = 0; i < $1 % 5; i++)); do steps+=(Right); done
  keys Home "${steps[@]}" Return
  keys Tab Return
  keys shift+Tab
}

# The machine drawing's top-left corner in screenshot $1, found as the place
# where the window's red begins under the menu bar and 48 pixels left of the
# outline's black frame. Sets draw_left and draw_top.
strip() {  # image width height x y: "x y r,g,b" lines
  convert "$1" -crop "$2x$3+$4+$5" +repage -depth 8 txt:- |
    sed -nE 's/^([0-9]+),([0-9]+): \(([0-9]+),([0-9]+),([0-9]+).*/\1 \2 \3,\4,\5/p' |
    awk -v dx="$4" -v dy="$5" '{ print $1 + dx, $2 + dy, $3 }'
}
find_drawing() {
  draw_top=$(strip "$1" 1 200 20 0 | awk '$3 == "192,0,0" { print $2; exit }')
  [ -n "$draw_top" ] || fail "no red client area in $1"
  draw_left=$(strip "$1" 200 1 0 $((draw_top + 100)) | awk '$3 == "0,0,0" { print $1 - 48; exit }')
  [ -n "$draw_left" ] || fail "no machine drawn in $1"
}
# The share, in per cent, of the pixels of a patch of the drawing that have
# colour r,g,b.
share_of() {  # image x y width height r,g,b (x, y on the drawing)
  convert "$1" -crop "$4x$5+$((draw_left + $2))+$((draw_top + $3))" +repage -depth 8 txt:- |
    awk -v want="($6)" 'NR > 1 { n++; if (index($0, want)) hit++ } END { print n ? int(100 * hit / n) : 0 }'
}
