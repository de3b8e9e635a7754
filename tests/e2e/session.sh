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

# Where the game's objects lie on the screen, through the accessibility bus:
# "ROLE: NAME @ X Y W H" lines, and the box ("X Y W H") of the first whose
# "ROLE: NAME" matches the awk pattern $1.
boxes() { "$here/atspi_boxes.py" rz47; }
box_of() { boxes | awk -v want="$1" -F ' @ ' '$1 ~ want && !found { print $2; found = 1 }'; }

# The machine drawing, fitted to the window: its canvas's corner on the
# screen (draw_left, draw_top) and its scale in thousandths (draw_permille),
# read off "esperimento" (201 pixels wide as drawn); and the drawing's own
# box (drawing_left, _top, _right, _bottom), 705 by 561 pixels as drawn
# from (40, 16) of the canvas, taken 2 pixels smaller on each side for the
# scale's rounding.
read_drawing() {
  local exp canvas
  exp=$(box_of '^push button: esperimento$')
  canvas=$(box_of ': macchina Zavorizo Revazeruze RZ47$')
  [ -n "$exp" ] && [ -n "$canvas" ] || fail "the drawing is not on the accessibility bus"
  set -- $exp
  draw_permille=$(((1000 * $3 + 100) / 201))
  set -- $canvas
  draw_left=$1 draw_top=$2
  drawing_left=$((draw_left + $(at_scale 40) + 2))
  drawing_top=$((draw_top + $(at_scale 16) + 2))
  drawing_right=$((draw_left + $(at_scale 745) - 2))
  drawing_bottom=$((draw_top + $(at_scale 577) - 2))
}
# A length of the drawing as drawn, in pixels at its scale.
at_scale() { echo $((($1 * draw_permille + 500) / 1000)); }
# Kept for the tests that look at a screenshot: the same from the bus.
find_drawing() { read_drawing; }

# The pixels of a strip of screenshot $1 as "x y r,g,b" lines.
strip() {  # image width height x y
  convert "$1" -crop "$2x$3+$4+$5" +repage -depth 8 txt:- |
    sed -nE 's/^([0-9]+),([0-9]+): \(([0-9]+),([0-9]+),([0-9]+).*/\1 \2 \3,\4,\5/p' |
    awk -v dx="$4" -v dy="$5" '{ print $1 + dx, $2 + dy, $3 }'
}
# The share, in per cent, of the pixels of a patch of the drawing that have
# colour r,g,b; the patch as drawn, scaled with the drawing.
share_of() {  # image x y width height r,g,b (x, y on the drawing as drawn)
  convert "$1" -crop "$(at_scale "$4")x$(at_scale "$5")+$((draw_left + $(at_scale "$2")))+$((draw_top + $(at_scale "$3")))" \
    +repage -depth 8 txt:- |
    awk -v want="($6)" 'NR > 1 { n++; if (index($0, want)) hit++ } END { print n ? int(100 * hit / n) : 0 }'
}

# Bix's windows, the figure and the balloon, as "X Y W H" lines.
bix_places() {
  local w
  for w in $(windows_named '^Bix$'); do
    xwininfo -id "$w" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
      /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }'
  done
}
# Tells of the first window of Bix's that overlaps the box named $1 (left
# top right bottom: $2 to $5) or leaves the screen ($screen_w x $screen_h);
# false when none does. bix_clear_of fails then.
bix_over() {
  local what=$1 left=$2 top=$3 right=$4 bottom=$5 x y w h
  while read -r x y w h; do
    [ -n "$x" ] || continue
    if [ "$x" -lt "$right" ] && [ $((x + w)) -gt "$left" ] && [ "$y" -lt "$bottom" ] && [ $((y + h)) -gt "$top" ]; then
      echo "Bix's window ${w}x${h}+$x+$y covers $what ($left,$top to $right,$bottom)"
      return 0
    fi
    if [ "$x" -lt 0 ] || [ "$y" -lt 0 ] || [ $((x + w)) -gt "$screen_w" ] || [ $((y + h)) -gt "$screen_h" ]; then
      echo "Bix's window ${w}x${h}+$x+$y runs off the screen"
      return 0
    fi
  done < <(bix_places)
  return 1
}
bix_clear_of() {
  local fault
  if fault=$(bix_over "$@"); then fail "$fault"; fi
}
screen_size=${RZ47_E2E_SCREEN:-1280x1024}
screen_w=${screen_size%x*}
screen_h=${screen_size#*x}
