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
size=$screen_size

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

# Bix goes to rest once his introduction is over: wait until his windows
# lie clear of the notebook, then check them against the drawing too.
read_drawing
set -- $(box_of '^filler: quaderno$')
panel_left=$1 panel_top=$2 panel_right=$(($1 + $3)) panel_bottom=$(($2 + $4))
[ "$panel_left" -ge "$drawing_right" ] || fail "the notebook covers the machine: it starts at x $panel_left"
shot=$out/pupil-$size.png
resting=
for _ in $(seq 1 60); do
  if [ -n "$(bix_places)" ] && ! bix_over "the notebook" "$panel_left" "$panel_top" "$panel_right" "$panel_bottom" \
    >/dev/null; then
    resting=yes
    break
  fi
  sleep 1
done
[ -n "$resting" ] || fail "Bix never left the notebook: $(bix_places | tr '\n' ';')"
import -window root "$shot"
ok "the notebook starts at x $panel_left, right of the drawing ending at x $drawing_right"
bix_clear_of "the machine" "$drawing_left" "$drawing_top" "$drawing_right" "$drawing_bottom"
ok "Bix and his balloon rest clear of the machine and of the notebook"
quit_game
