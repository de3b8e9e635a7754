#!/usr/bin/env bash
# A teacher's record named on the command line, played by the keyboard, and
# the experiments read back from the notebook ("quaderno"); then a record file
# that is not there.
#   preset_notebook.sh PROGRAM OUTPUT_FOLDER
# The screenshot of the machine with its notebook stays in
# OUTPUT_FOLDER/notebook.png.
source "$(dirname "$0")/session.sh"

# --- The teacher's record: level 3, blue gears, mechanism 7, P1 = 5 in the
# cell (3, 4), P2 = 9 in the cell (2, 1). A record saved after it is not
# asked about: the game starts on the first.
printf '"livello3*blu*2*1*3*4*7*5*9"\r\n"livello1*rosso*1*1*1*1*2*3*3"\r\n' >"$work/classe.txt"
start_game "$work/classe.txt"
expect "the record set the level and gear boxes" "combo box: livello3" "combo box: blu"
# On to the slider, past the two boxes.
keys Tab Tab
kill -0 "$game" 2>/dev/null || fail "the game ended by itself"

# The boxes turn blue with the gear colour; a patch of each, right of its
# text and left of its arrow, is all pure blue.
sleep 0.5
import -window root "$work/preset.png"
find_drawing "$work/preset.png"
for box in "Combo2 215" "Combo1 570"; do
  set -- $box
  share=$(share_of "$work/preset.png" "$2" 388 25 12 0,0,255)
  [ "$share" -ge 95 ] || fail "$1 is not blue: $share % of its patch is 0,0,255"
  ok "$1 is blue"
done

# Mechanism 7 of level 3 with blue gears subtracts P1 on channel 1 and shows
# how far that result lies from P2 on output 2; below P1 the subtraction is
# impossible and counts as 0. None of it depends on the clock.
#   input  output 1      output 2
cases=(
  "12     7            2"
  "30     25           16"
  "3      impossibile  9"
)
for row in "${cases[@]}"; do
  set -- $row
  experiment "$1"
  expect "input $1 gives $2 and $3" "label: ingresso: $1" "label: risultato 1: $2" "label: risultato 2: $3"
done

# The notebook, last title of the menu bar: a lone Alt, Left wraps round to
# it, Return opens it beside the machine.
keys alt Left Return
patterns=()
n=0
for row in "${cases[@]}"; do
  set -- $row
  n=$((n + 1))
  patterns+=("row: $n|livello3|blu|$1|$2|*|$3|*")
done
expect "the notebook beside the machine holds the three experiments" "*: quaderno" "${patterns[@]}"
# The screen with the machine and the notebook, as the pupil sees it, Bix
# included.
sleep 0.5
import -window root "$out/notebook.png"
quit_game

# --- A file named at start that holds no record: the box speaks of the file
# named at start, not of one the pupil chose.
printf 'appunti della lezione\r\n' >"$work/appunti.txt"
start_game "$work/appunti.txt"
box=$(wait_dialog "$title") || fail "no message box for the file without a record"
expect "the pupil is told the file holds no record" "alert: RZ47" \
  "label: Il file indicato all'avvio non contiene un record valido. La macchina non è stata cambiata."
activate "$box"
keys Return
wait_no_dialog "$title" || fail "the message box did not close"
quit_game

# --- A folder named at start: the box names it and says why it cannot be
# read, not that it holds no record.
mkdir "$work/lezioni.txt"
start_game "$work/lezioni.txt"
box=$(wait_dialog "$title") || fail "no message box for the folder named at start"
expect "the pupil is told the file is a folder" "alert: RZ47" \
  "label: Non è possibile leggere il file lezioni.txt: è una cartella, non un file. La macchina non è stata cambiata."
activate "$box"
keys Return
wait_no_dialog "$title" || fail "the message box did not close"
quit_game

# --- A record file that does not exist: the game starts as usual and tells
# the pupil in a box over its window, which the pupil closes with Return.
start_game "$work/assente.txt"
box=$(wait_dialog "$title") || fail "no message box for the missing file"
expect "the pupil is told the file is not there" "alert: RZ47" \
  "label: File non trovato. La macchina non è stata cambiata."
expect "the machine is as it starts" "combo box:*Livello" "combo box: Ingranaggi" "label: risultato 1: Output"
activate "$box"
keys Return
wait_no_dialog "$title" || fail "the message box did not close"
kill -0 "$game" 2>/dev/null || fail "the game ended with the message box"
ok "the message box closed"
# The game plays on: the level box takes a level from the keyboard.
activate "$main_window"
keys Down
expect "a level can be picked after the message" "combo box: livello1"
quit_game
