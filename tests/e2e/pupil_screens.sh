#!/usr/bin/env bash
# A pupil's first minutes on a screen of the size given in RZ47_E2E_SCREEN:
# level, gears and three experiments by the keyboard, the last two predicted
# in the notebook beside the machine. Then, with Bix resting, nothing covers
# anything: Bix and his balloon lie off the machine's drawing (its controls
# and the line under it) and off the notebook, and the notebook lies right of
# the drawing.
#   pupil_screens.sh PROGRAM OUTPUT_FOLDER
# The screenshot stays in OUTPUT_FOLDER/pupil-WxH.png.
source "$(dirname "$0")/session.sh"
size=${RZ47_E2E_SCREEN:-1280x1024}

start_game
keys Down
keys Tab Down
keys Tab
expect "level and gears picked" "combo box: livello1" "combo box: rosso"
experiment 10
expect "the first experiment shows its input" "label: ingresso: 10" "label: risultato 1: ?*" "label: risultato 2: ?*"

# quaderno, last title of the menu bar: the first prediction takes the keys,
# and Enter in a prediction runs the experiment.
keys alt Left Return
expect "the notebook opened beside the machine" "text: previsione 1" "text: previsione 2"
keys 1 2 Tab 2 0 Return
# Back to the slider (three fields back), input 15, on to the predictions.
keys shift+Tab shift+Tab shift+Tab Prior
keys Tab Tab Tab 1 7 Tab 2 5 Return
expect "three experiments in the notebook, the last predicted" "label: ingresso: 15" \
  "row: 1|*" "row: 2|*12*" "row: 3|*17*"

# Bix goes to rest once his introduction is over: wait until his window lies
# left of the notebook, then read every window of his.
panel_left=
bix_places() {
  local w
  for w in $(windows_named '^Bix$'); do
    xwininfo -id "$w" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
      /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }'
  done
}
shot=$out/pupil-$size.png
for _ in $(seq 1 60); do
  import -window root "$shot"
  find_drawing "$shot"
  # The notebook begins where the red of the machine's area ends, on a row
  # through the middle of the drawing.
  panel_left=$(strip "$shot" $((${size%x*} - draw_left - 740)) 1 $((draw_left + 740)) $((draw_top + 300)) |
    awk '$3 != "192,0,0" && !found { print $1; found = 1 }')
  [ -n "$panel_left" ] || fail "no notebook right of the drawing"
  resting=yes
  while read -r x y w h; do
    if [ -n "$x" ] && [ $((x + w)) -gt "$panel_left" ]; then resting=; fi
  done < <(bix_places)
  if [ -n "$resting" ] && [ -n "$(bix_places)" ]; then break; fi
  sleep 1
done
[ -n "$resting" ] || fail "Bix never left the notebook: $(bix_places | tr '\n' ';')"
ok "the notebook starts at x $panel_left, right of the drawing at x $draw_left"

# The drawing: the machine's outline and its controls (737 × 525 pixels at
# 100 %) and the line under it for the machine's hints.
machine_right=$((draw_left + 737))
machine_bottom=$((draw_top + 569))
[ "$panel_left" -ge "$machine_right" ] || fail "the notebook covers the machine: it starts at x $panel_left"
while read -r x y w h; do
  if [ -z "$x" ]; then continue; fi
  if [ "$x" -lt "$machine_right" ] && [ $((x + w)) -gt "$draw_left" ] &&
     [ "$y" -lt "$machine_bottom" ] && [ $((y + h)) -gt "$draw_top" ]; then
    fail "Bix's window ${w}x${h}+$x+$y covers the machine ($draw_left,$draw_top to $machine_right,$machine_bottom)"
  fi
  [ $((x + w)) -le "$panel_left" ] || fail "Bix's window ${w}x${h}+$x+$y covers the notebook"
  [ $((y + h)) -le "${size#*x}" ] || fail "Bix's window ${w}x${h}+$x+$y runs off the screen"
done < <(bix_places)
ok "Bix and his balloon rest clear of the machine and of the notebook"
quit_game
