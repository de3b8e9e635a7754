#!/usr/bin/env bash
# The game's command line: --help and --version on a terminal with no display,
# a wrong option refused before any window, and a record file whose name
# begins with a dash opened after "--".
#   command_line.sh PROGRAM VERSION
set -uo pipefail
program=$(readlink -f "$1") version=$2
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }

work=$(mktemp -d "${TMPDIR:-/tmp}/rz47-command-line.XXXXXX")
# The game keeps the pupil's notebook in the user's data folder: this run gets its own.
export XDG_DATA_HOME=$work/data
game=
cleanup() {
    [ -n "$game" ] && kill -KILL "$game" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 700 "$work/xdg"
export XDG_RUNTIME_DIR="$work/xdg"
cd "$work"

# No display at all, as on a terminal over ssh: the toolkit would abort the
# program if it tried to connect to one.
no_display=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)

for option in --help -h; do
    out=$("${no_display[@]}" timeout 20 "$program" "$option" 2>"$work/err"); status=$?
    if [ $status -ne 0 ]; then
        fail "rz47 $option ended with status $status: $(head -n 3 "$work/err")"
        continue
    fi
    for want in "[FILE]" "FILE " "file di configurazione da aprire all'avvio" "--help" "--version" \
        "gioco didattico"; do
        grep -qF -- "$want" <<<"$out" || fail "rz47 $option does not say '$want': $out"
    done
    [ -s "$work/err" ] && fail "rz47 $option wrote on stderr: $(head -n 3 "$work/err")"
    ok "rz47 $option"
done

for option in --version -v; do
    out=$("${no_display[@]}" timeout 20 "$program" "$option" 2>"$work/err"); status=$?
    [ $status -eq 0 ] || fail "rz47 $option ended with status $status: $(head -n 3 "$work/err")"
    [ "$out" = "rz47 $version" ] && ok "rz47 $option: $out" || fail "rz47 $option printed '$out', not 'rz47 $version'"
done

# The rest needs a display; the offscreen one draws nowhere.
export QT_QPA_PLATFORM=offscreen

# A mistyped option or a second file ends the program with a message, before
# the game starts.
for args in "--aiuto" "-file.txt" "uno.txt due.txt"; do
    # shellcheck disable=SC2086
    timeout 20 "$program" $args >"$work/out" 2>"$work/err"; status=$?
    if [ $status -eq 0 ] || [ $status -eq 124 ]; then
        fail "rz47 $args was not refused (status $status)"
    elif ! grep -q "rz47 --help" "$work/err"; then
        fail "rz47 $args: no pointer to --help in: $(head -n 3 "$work/err")"
    else
        ok "rz47 $args refused: $(head -n 1 "$work/err")"
    fi
done

# "--" ends the options: the next word is the record file, dash and all. The
# game reads it right after its start-up, as "apri" would.
command -v strace >/dev/null || { fail "strace is needed to see which file the game opens"; exit 1; }
printf '"livello3*blu*2*1*3*4*7*5*9"\r\n' >"$work/-classe.txt"
# The game writes its own pid before exec, under the tracer: ending the game
# ends the tracer, the other way round would leave the game running. One
# trace file a thread, so that no call is split across two lines.
strace -ff -qq -e trace=openat -o "$work/trace" \
    sh -c 'echo $$ >"$0"; exec "$@"' "$work/pid" "$program" -- -classe.txt >"$work/game.log" 2>&1 &
tracer=$!
for _ in $(seq 1 50); do [ -s "$work/pid" ] && break; sleep 0.1; done
game=$(cat "$work/pid" 2>/dev/null)
opened=no
for _ in $(seq 1 200); do
    if cat "$work"/trace.* 2>/dev/null | grep -E '"(\./)?-classe\.txt"' | grep -qE '= [0-9]+$'; then
        opened=yes
        break
    fi
    kill -0 "$tracer" 2>/dev/null || break
    sleep 0.1
done
[ $opened = yes ] && ok "rz47 -- -classe.txt opened -classe.txt" \
    || fail "rz47 -- -classe.txt did not open the file: $(cat "$work"/trace.* | grep -E 'classe|"--"' | head -n 5; tail -n 5 "$work/game.log")"
[ -n "$game" ] && kill -TERM "$game" 2>/dev/null
wait "$tracer" 2>/dev/null
game=

if [ $failures -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "all checks passed"
