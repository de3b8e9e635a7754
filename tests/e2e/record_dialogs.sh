#!/usr/bin/env bash
# "salva" and "apri" through the toolkit's own file dialogs, by the keyboard:
# the configuration goes into a record file, a second one after it, and the
# first comes back from the list of the file's records.
#   record_dialogs.sh PROGRAM OUTPUT_FOLDER
# The save dialog's screenshot stays in OUTPUT_FOLDER/save-dialog.png, the
# box of a save that waits for a file in use in OUTPUT_FOLDER/save-waiting.png.
source "$(dirname "$0")/session.sh"

start_game

# Level 1 and green gears, picked from the boxes' lists; then the slider.
keys Down
keys Tab Down Down
keys Tab
expect "level and gears picked" "combo box: livello1" "combo box: verde"

# Input 20, pressed twice: a division by a parameter of 1 turns it into 2 for
# the later experiments, so the second reading is the one a reload repeats.
experiment 20
keys Tab Return
sleep 1
shown=$(probe "label: ingresso: 20" "label: risultato 1: ?*" "label: risultato 2: ?*") ||
  fail "no outputs for input 20"
before=$(grep '^label: risultato [12]: ' <<<"$shown" | sort)
ok "input 20 gives $(echo $before)"

# file > salva: a lone Alt, the file menu, its second entry.
keys alt Return Down Return
dialog=$(wait_dialog '^Salva la configurazione$') || fail "no save dialog"
activate "$dialog"
# The toolkit's texts are Italian like the game's.
expect "the save dialog speaks Italian" "push button: Annulla" "label: Nome del file:" "label: File di tipo:" \
  "*: Documenti(*.txt)"
sleep 0.3
import -window root "$out/save-dialog.png"
# A name typed without extension gets ".txt".
xdotool type --delay 20 "$work/prova"
keys Return
wait_no_dialog '^Salva la configurazione$' || fail "the save dialog did not close"
[ -z "$(dialogs_named "$title")" ] || fail "saving showed a message"
expect "the pupil is told where the record went" \
  "label: Configurazione salvata nel file prova.txt: è il record numero 1."

record=$work/prova.txt
[ -f "$record" ] || fail "no prova.txt: $(ls "$work")"
# One line: the record in double quotes, then CR LF. At level 1 both
# channels share one cell, so the two subscripts pairs and the two
# parameters are equal.
[ "$(wc -l <"$record")" -eq 1 ] || fail "prova.txt has $(wc -l <"$record") lines"
[ "$(tail -c 2 "$record" | od -An -tx1 | tr -d ' ')" = 0d0a ] || fail "prova.txt does not end in CR LF"
line=$(head -n 1 "$record" | tr -d '\r')
pattern='^"livello1\*verde\*([1-4])\*([1-4])\*([1-4])\*([1-4])\*[1-9]\*([1-9])\*([1-9])"$'
[[ "$line" =~ $pattern ]] || fail "prova.txt holds $line"
[ "${BASH_REMATCH[1]}${BASH_REMATCH[2]}" = "${BASH_REMATCH[3]}${BASH_REMATCH[4]}" ] &&
  [ "${BASH_REMATCH[5]}" = "${BASH_REMATCH[6]}" ] || fail "the two channels differ in $line"
ok "prova.txt holds $line"

# Change the machine: level 2, blue gears (new cells), a new mechanism.
activate "$main_window"
keys shift+Tab shift+Tab shift+Tab Down
keys Tab Down
keys Tab Tab Tab Return
expect "the machine changed" "combo box: livello2" "combo box: blu"

# A second save into the same file, picked by its full name, adds record 2.
keys alt Return Down Return
dialog=$(wait_dialog '^Salva la configurazione$') || fail "no second save dialog"
activate "$dialog"
expect "the save dialog is up again" "push button: Annulla"
xdotool type --delay 20 "$record"
keys Return
wait_no_dialog '^Salva la configurazione$' || fail "the second save dialog did not close"
[ -z "$(dialogs_named "$title")" ] || fail "the second save showed a message"
expect "the second record is number 2" "label: Configurazione salvata nel file prova.txt: è il record numero 2."
[ "$(wc -l <"$record")" -eq 2 ] || fail "prova.txt has $(wc -l <"$record") lines after two saves"
[ "$(head -n 1 "$record" | tr -d '\r')" = "$line" ] || fail "the second save changed the first record"

# file > apri, the file menu's first entry, on the record just written.
keys alt Return Return
dialog=$(wait_dialog '^Apri una configurazione$') || fail "no open dialog"
activate "$dialog"
expect "the open dialog is up" "push button: Annulla"
xdotool type --delay 20 "$record"
keys Return
wait_no_dialog '^Apri una configurazione$' || fail "the open dialog did not close"
# Two records: the pupil picks one from a list, the first already chosen.
dialog=$(wait_dialog '^Scegli un record$') || fail "no list of the file's records"
activate "$dialog"
expect "the list shows both records" "*: livello1" "*: livello2" "*: verde" "*: blu"
keys Return
wait_no_dialog '^Scegli un record$' || fail "Return did not close the list"
sleep 0.5
[ -z "$(dialogs_named "$title")" ] || fail "loading showed a message: $(probe 'alert: *' | grep -A1 '^alert')"
kill -0 "$game" 2>/dev/null || fail "the game ended on loading"
expect "the record set the boxes back" "combo box: livello1" "combo box: verde"

# The same input, still on the slider, now gives what it gave before saving
# (the gear box's change emptied the displays). The focus came back to
# "cambia meccanismo di calcolo"; "esperimento" is the one before it.
activate "$main_window"
keys shift+Tab Return
patterns=()
while IFS= read -r display; do patterns+=("$display"); done <<<"$before"
expect "input 20 gives the same again" "slider: valore di ingresso" "${patterns[@]}"
[ "$(wc -l <"$record")" -eq 2 ] || fail "loading changed prova.txt"

# Another program holds prova.txt with an fcntl lock: the save waits on a
# thread of its own, the window goes on answering (the bus reads it through
# the window's thread), and within 5 s a box says the file is in use, with
# "Annulla"; Escape gives the save up and leaves the file as it was.
python3 -c 'import fcntl, sys, time
f = open(sys.argv[1], "a"); fcntl.lockf(f, fcntl.LOCK_EX); print("held", flush=True); time.sleep(60)' \
  "$record" >"$work/holder.out" &
holder=$!
for _ in $(seq 1 50); do grep -q held "$work/holder.out" && break; sleep 0.1; done
activate "$main_window"
keys alt Return Down Return
dialog=$(wait_dialog '^Salva la configurazione$') || fail "no third save dialog"
activate "$dialog"
xdotool type --delay 20 "$record"
keys Return
wait_no_dialog '^Salva la configurazione$' || fail "the third save dialog did not close"
box=$(wait_dialog '^Salvataggio in attesa$') || fail "no word of the file in use"
expect "the pupil is told the file is in use" \
  "label: Il file prova.txt è in uso da un altro programma: il salvataggio aspetta che si liberi.*" \
  "push button: Annulla" "combo box: livello1"
sleep 0.3
import -window root "$out/save-waiting.png"
activate "$box"
keys Escape
wait_no_dialog '^Salvataggio in attesa$' || fail "Escape did not close the box"
kill "$holder"
sleep 0.5
[ -z "$(dialogs_named '^RZ47$')" ] || fail "giving up showed a message"
[ "$(wc -l <"$record")" -eq 2 ] || fail "the save given up changed prova.txt"
ok "the save given up left prova.txt as it was"
quit_game
