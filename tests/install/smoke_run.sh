#!/usr/bin/env bash
# Runs inside a private X server. Starts the game through its launcher from a
# working folder that holds no media, waits for its red window, checks that it
# stays alive and that the media it looked up came from its own folder and
# were there, then ends it.
# With RECORD, a file of that name in WORK_DIR, the game is started on it as
# a teacher would, `rz47 RECORD`, and must have read it.
# Usage: smoke_run.sh LAUNCHER PROGRAM_FOLDER WORK_DIR [SCREENSHOT_COPY [RECORD]]
set -uo pipefail
launcher=$(readlink -f "$1") progdir=$(readlink -f "$2") work=$3 keep=${4:-} record=${5:-}
game_args=()
[ -n "$record" ] && game_args=("$record")
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

mkdir -p "$work/xdg" && chmod 700 "$work/xdg"
# The game keeps the pupil's notebook in the user's data folder: this run gets its own.
export XDG_DATA_HOME=$work/data
export XDG_RUNTIME_DIR="$work/xdg"
cd "$work"

# The window's back colour, RGB(192, 0, 0); it fills most of the window.
red='#C00000'
min_red_pixels=10000
red_pixels() {
    convert "$1" -format %c histogram:info:- 2>/dev/null \
        | awk -v c="$red" '$3 == c { sub(":", "", $1); n += $1 } END { print n + 0 }'
}

ere_quote() { printf '%s' "$1" | sed 's/[][\.*^$+?(){}|]/\\&/g'; }

tracer=()
if command -v strace >/dev/null; then
    # One file per thread, so that no traced call is split across lines.
    tracer=(strace -ff -qq -e trace=%file -o "$work/trace")
else
    echo "strace is not installed: the media look-ups are not checked"
fi

# A window manager, as on a pupil's desktop, so that the window opens maximized.
wm=
if command -v openbox >/dev/null; then
    openbox >"$work/openbox.log" 2>&1 &
    wm=$!
    sleep 1
fi

# The game gets a session bus of its own, as on a pupil's desktop; without
# one the toolkit would launch a bus that outlives the game and this test.
bus=()
if command -v dbus-run-session >/dev/null; then
    bus=(dbus-run-session --)
else
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus"
fi

# The pid is written before exec, and the launcher execs too, so it is the
# game's own pid.
"${bus[@]}" "${tracer[@]}" sh -c 'echo $$ >"$0"; exec "$@"' "$work/pid" "$launcher" "${game_args[@]}" >"$work/game.log" 2>&1 &
runner=$!
for _ in $(seq 50); do [ -s "$work/pid" ] && break; sleep 0.1; done
pid=$(cat "$work/pid" 2>/dev/null || true)
[ -n "$pid" ] || { fail "the game did not start"; cat "$work/game.log" >&2; exit 1; }

started=$SECONDS seen=0 count=0
while [ $((SECONDS - started)) -lt 30 ]; do
    sleep 1
    kill -0 "$pid" 2>/dev/null || break
    import -window root "$work/shot.png" 2>/dev/null || continue
    count=$(red_pixels "$work/shot.png")
    if [ "$count" -ge "$min_red_pixels" ]; then seen=1; break; fi
done
if [ "$seen" = 1 ]; then
    echo "window seen after $((SECONDS - started)) s ($count red pixels)"
    # Let the lamps blink a few times and the tutor start before judging.
    sleep 3
    import -window root "$work/shot.png" 2>/dev/null && [ -n "$keep" ] && cp "$work/shot.png" "$keep"
else
    fail "no red window on screen (last count $count)"
fi

if kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid"
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && kill -KILL "$pid"
else
    wait "$runner"; status=$?
    fail "the game exited by itself with status $status"
fi
# Whatever the game started must end with it.
for _ in $(seq 50); do kill -0 "$runner" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$runner" 2>/dev/null; then
    fail "processes the game started outlived it"
    pkill -KILL -P "$runner"; kill -KILL "$runner"
fi
wait "$runner" 2>/dev/null
if [ -n "$wm" ]; then kill -TERM "$wm" 2>/dev/null; wait "$wm" 2>/dev/null; fi

if [ -n "$(ls "$work"/trace.* 2>/dev/null)" ]; then
    cat "$work"/trace.* >"$work/trace.all"
    [ -n "$keep" ] && cp "$work/trace.all" "$keep.trace"
    media_re="\"$(ere_quote "$progdir")/[^\"/]+\\.(gif|swf|png|svg|acs)\""
    found=$(grep -E "$media_re" "$work/trace.all" | grep -Ev '= -1 ' | grep -Eo "$media_re" | sort -u)
    missing=$(grep -E "$media_re" "$work/trace.all" | grep -E '= -1 ENOENT' | grep -Eo "$media_re" | sort -u)
    if [ -n "$found" ]; then
        echo "media read from the program folder: $(echo "$found" | xargs -n1 basename | tr '\n' ' ')"
    else
        fail "the game looked up no media in its program folder $progdir"
    fi
    [ -z "$missing" ] || fail "the game looked for media that are not installed: $missing"
    if [ -n "$record" ]; then
        record_re="\"($(ere_quote "$work")/)?$(ere_quote "$record")\""
        grep -E "open.*$record_re" "$work/trace.all" | grep -Eq '= [0-9]+$' \
            && echo "the record \"$record\" was read from the working folder" \
            || fail "the game did not read the record \"$record\" named on its command line"
    fi
    # Media named from the working folder would be a fault: it is the pupil's.
    stray=$(grep -E "\"($(ere_quote "$work")/|[^/\"]+\\.(gif|swf|acs)\")" "$work/trace.all" \
        | grep -Eo '"[^"]+\.(gif|swf|acs)"' | sort -u)
    [ -z "$stray" ] || fail "the game looked for media outside its folder: $stray"
fi

if [ "$failed" -ne 0 ]; then
    echo "--- game output" >&2; tail -n 40 "$work/game.log" >&2
    exit 1
fi
echo "the unpacked game ran"
