#!/usr/bin/env bash
# The class's machine, on a screen of the size given in RZ47_E2E_SCREEN: a
# teacher's record named on the command line is named in the title; a level
# picked after the gear leaves the outputs empty and the next experiment
# waits for a colour; the gear picked again leaves the record's machine, said
# once under the machine and in the notebook, and "file › torna al record"
# brings it back; "vista › contrasto alto" is kept for the next start.
#   class_machine.sh PROGRAM OUTPUT_FOLDER
# The screenshots stay in OUTPUT_FOLDER/class-*-WxH.png.
source "$(dirname "$0")/session.sh"
size=${RZ47_E2E_SCREEN:-1280x1024}
shot() { sleep 0.5; import -window root "$out/class-$1-$size.png"; }
title_is() {  # expected title
  local now
  for _ in $(seq 1 50); do
    now=$(xdotool getwindowname "$main_window")
    [ "$now" = "$1" ] && return 0
    sleep 0.1
  done
  fail "the title reads \"$now\", not \"$1\""
}
# The share, in per cent, of the screen's pixels that are pure white.
white_share() { convert "$1" -fill black +opaque white -fill white -opaque white -format '%[fx:int(100*mean)]' info:; }

# Level 3, blue gears, mechanism 7, P1 = 5 in the cell (3, 4), P2 = 9 in (2, 1):
# input 12 gives 7 and 2.
printf '"livello3*blu*2*1*3*4*7*5*9"\r\n' >"$work/classe.txt"
start_game "$work/classe.txt"
expect "the record's machine is named" "combo box: livello3" "combo box: blu" \
  "label: Ora la macchina è quella del record 1 di classe.txt."
title_is "RZ47 — record 1 di classe.txt"
ok "the title names the record"
shot on
keys Tab Tab
experiment 12
expect "the record's machine runs" "label: risultato 1: 7" "label: risultato 2: 2"

# Another level from the list: the outputs go, and the experiment computes
# nothing until a colour is picked.
keys shift+Tab shift+Tab Down
expect "level 4 picked, the outputs emptied" "combo box: livello4" "label: risultato 1" "label: risultato 2"
keys Tab Tab
experiment 12
expect "the experiment waits for a colour" "label: risultato 1" \
  "label: La macchina non ha calcolato niente: hai cambiato livello. Adesso scegli un colore dal menù Ingranaggi."
shot level-then-run
# Back at the record's level its cells still hold: the record's machine.
keys shift+Tab shift+Tab Up
keys Tab Tab
experiment 12
expect "back at level 3 the record's machine runs" "label: risultato 1: 7" "label: risultato 2: 2"
title_is "RZ47 — record 1 di classe.txt"

# The gear picked again from its list: new cells, said once.
keys shift+Tab F4 Return
expect "leaving the record's machine is said" \
  "label: La macchina non è più quella del record 1 di classe.txt*torna al record."
title_is "RZ47"
ok "the title no longer names the record"
shot left
keys Tab
experiment 12
keys alt Left Return
expect "the notebook's heading says it too" "row: Sezione * — ingranaggi scelti: non più il record 1 di classe.txt*"
shot notebook
keys Escape

# file › torna al record, the third entry of the file menu.
keys alt Return Down Down Return
expect "torna al record brings the record's machine back, the outputs of the other gone" \
  "label: Ora la macchina è quella del record 1 di classe.txt." "label: risultato 1" "label: risultato 2"
title_is "RZ47 — record 1 di classe.txt"
ok "the title names the record again"

# vista › contrasto alto, the last entry of the fourth menu: white screens.
activate "$main_window"
import -window root "$work/normal.png"
keys alt Right Right Right Return Up Return
shot contrast
high=$(white_share "$out/class-contrast-$size.png")
normal=$(white_share "$work/normal.png")
[ "$high" -ge $((normal + 1)) ] || fail "contrasto alto shows $high % white, the normal palette $normal %"
ok "contrasto alto: $high % of the screen white, $normal % before"
quit_game

# The next start keeps the palette. (RZ47_BENCH has the game tell where
# its controls lie, for the mouse below.)
RZ47_BENCH=1 start_game
sleep 1
import -window root "$work/again.png"
again=$(white_share "$work/again.png")
[ "$again" -ge $((normal + 1)) ] || fail "after a restart $again % of the screen is white"
ok "contrasto alto kept for the next start ($again % white)"

# A click on the text of the level box opens its list: one more window.
read -r _ _ x y w h < <(grep '^at Combo2 ' "$work/game.log" | tail -n 1)
[ -n "$h" ] || fail "the game did not tell where the level box lies"
before=$(xdotool search --onlyvisible --pid "$game" 2>/dev/null | wc -l)
xdotool mousemove $((x + w / 4)) $((y + h / 2)) click 1
sleep 1
shot click
after=$(xdotool search --onlyvisible --pid "$game" 2>/dev/null | wc -l)
[ "$after" -gt "$before" ] || fail "a click on the level box's text opened no list ($before windows, then $after)"
ok "a click on the level box's text opens its list"
keys Escape
quit_game
