#!/usr/bin/env bash
# The machine on a screen of the size given in RZ47_E2E_SCREEN, read back
# through the accessibility bus and the window manager: the notebook opened
# at once, while Bix introduces himself, lies beside the drawing with both
# outputs and both predictions in its table; Bix and his balloon stand clear
# of the drawing and the notebook all through the introduction; with the
# notebook closed the drawing fills the window, and it stays clear of Bix
# after a zoom and back.
#   machine_fits.sh PROGRAM OUTPUT_FOLDER
# The screenshots stay in OUTPUT_FOLDER/fits-*-WxH.png.
source "$(dirname "$0")/session.sh"
size=$screen_size

start_game
started=$(date +%s)
# quaderno, last title of the menu bar, at once: Bix is still introducing himself.
keys alt Left Return
expect "the notebook opened beside the machine" "text: previsione 1" "text: previsione 2"

# The table's six columns lie whole in the table, and the table in the
# notebook, right of the drawing.
read_drawing
panel=$(box_of '^filler: quaderno$')
[ -n "$panel" ] || fail "no notebook on the accessibility bus"
set -- $panel
panel_left=$1 panel_top=$2 panel_right=$(($1 + $3)) panel_bottom=$(($2 + $4))
[ "$panel_left" -ge "$drawing_right" ] || fail "the notebook at x $panel_left covers the drawing up to x $drawing_right"
[ "$panel_right" -le "$screen_w" ] || fail "the notebook runs off the screen to x $panel_right"
table=$(box_of '^table:')
[ -n "$table" ] || fail "no table in the notebook"
set -- $table
table_left=$1 table_right=$(($1 + $3))
# The input's title is short where the notebook is narrow.
for title in "n." "ingr.|ingresso" "uscita 1" "previsione 1" "uscita 2" "previsione 2"; do
  header=$(box_of "^column header: (${title//./[.]})\$")
  [ -n "$header" ] || fail "no column \"$title\" in the notebook's table: $(boxes | grep 'column header' | tr '\n' ';')"
  set -- $header
  [ "$1" -ge "$table_left" ] && [ $(($1 + $3)) -le "$table_right" ] ||
    fail "the column \"$title\" ($1 to $(($1 + $3))) lies outside the table ($table_left to $table_right)"
done
ok "the drawing at $((draw_permille / 10)) %, the notebook right of it from x $panel_left, its six columns in sight"

# Bix through his introduction, every half second until he rests, at most
# 20 s from the start: never on the drawing or the notebook.
shot=$out/fits-intro-$size.png
taken=
while [ $(($(date +%s) - started)) -lt 20 ]; do
  bix_clear_of "the drawing" "$drawing_left" "$drawing_top" "$drawing_right" "$drawing_bottom"
  bix_clear_of "the notebook" "$panel_left" "$panel_top" "$panel_right" "$panel_bottom"
  if [ -z "$taken" ] && [ -n "$(bix_places)" ] && [ $(($(date +%s) - started)) -ge 4 ]; then
    import -window root "$shot"
    taken=yes
  fi
  sleep 0.5
done
[ -n "$(bix_places)" ] || fail "Bix never showed"
ok "Bix and his balloon stood clear of the drawing and the notebook through the introduction"

# The notebook closed: the drawing fills the window, at least as drawn.
keys Escape
sleep 1
read_drawing
scale=$((draw_permille / 10))
[ "$scale" -ge 100 ] || fail "the drawing at $scale % on a screen of $size"
area_w=$((screen_w * 6 / 10))
[ $((drawing_right - drawing_left)) -ge "$area_w" ] ||
  fail "the drawing is $((drawing_right - drawing_left)) pixels wide on a screen $screen_w wide"
[ "$drawing_right" -le "$screen_w" ] && [ "$drawing_bottom" -le "$screen_h" ] || fail "the drawing runs off the screen"
bix_clear_of "the drawing" "$drawing_left" "$drawing_top" "$drawing_right" "$drawing_bottom"
import -window root "$out/fits-$size.png"
ok "alone, the drawing fills the window at $scale %, $((drawing_right - drawing_left)) pixels wide"

# Zoomed twice and back: Bix off the drawing and off "Livello" each time.
keys ctrl+plus ctrl+plus
sleep 1
import -window root "$out/fits-zoomed-$size.png"
keys ctrl+0
sleep 1
read_drawing
bix_clear_of "the drawing" "$drawing_left" "$drawing_top" "$drawing_right" "$drawing_bottom"
# The level box bears its text as its name.
level=$(box_of '^combo box: *[Ll]ivello')
[ -n "$level" ] || fail "no level box on the accessibility bus"
set -- $level
bix_clear_of "Livello" "$1" "$2" $(($1 + $3)) $(($2 + $4))
ok "after a zoom and back the drawing is at $((draw_permille / 10)) % again and Bix off it"
quit_game
