#!/usr/bin/env bash
# Runs the commands of README.md's code blocks as a reader would, with the
# folder "build" standing for this build tree, and fails on any command it
# does not know how to check, so that a new command in README gets a check.
#   - the helper scripts must exist, run under bash and be executable;
#   - the configure command runs as written into a scratch folder;
#   - the packaging command runs as written in the build tree, and the
#     install command's file pattern must then name exactly one rz47 .deb
#     (the install itself is left to the .deb test, which simulates it);
#   - a pipe into rz47-drive runs as written: one reply a line, none an error;
#   - rz47-soluzione runs as written beside a record file and writes a PDF;
#   - rz47-classe runs as written beside a folder of hand-ins and writes a PDF
#     (and the CSV it is asked for).
# Usage: readme_commands_test.sh SOURCE_DIR BUILD_DIR
source "$(dirname "$0")/common.sh"
src=$1 build=$2
cd "$src"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/rz47-readme.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# The commands, a line continued with a backslash joined to the next, and
# what follows " #" dropped.
mapfile -t commands < <(awk '
    /^```/ { inside = !inside; next }
    inside {
        line = $0
        if (sub(/\\$/, "", line)) { joined = joined line; next }
        line = joined line; joined = ""
        sub(/[ \t]+#.*$/, "", line)
        if (line ~ /[^ \t]/) print line
    }' README.md)
[ ${#commands[@]} -gt 0 ] || fail "no command found in README.md"

# "build" as a path (not --build) becomes the build tree.
in_build() { sed -E "s#(^|[[:space:](])(\./)?build(/|[[:space:])]|\$)#\1$build\3#g" <<<"$1"; }

packaged=no
for cmd in "${commands[@]}"; do
    step "$cmd"
    checked=no
    for script in $(grep -oE '\./scripts/[A-Za-z0-9_-]+' <<<"$cmd"); do
        checked=yes
        [ -x "$script" ] || fail "$script is missing or not executable"
        bash -n "$script" || fail "$script does not parse"
    done
    if [[ $cmd == *"cmake -S . -B build"* ]]; then
        checked=yes
        configure=$(grep -oE 'cmake -S \. -B build[^&|;]*' <<<"$cmd")
        (cd "$src" && ${configure/-B build/-B $scratch/configured}) >"$scratch/configure.log" 2>&1 \
            || { cat "$scratch/configure.log" >&2; fail "configuring as written failed: $configure"; }
    fi
    if [[ $cmd == *"cpack"* ]]; then
        checked=yes
        pack=$(grep -oE '\(cd build && cpack[^)]*\)' <<<"$cmd")
        [ -n "$pack" ] || fail "the packaging command is not '(cd build && cpack ...)': $cmd"
        # The build itself is this tree's; the packaging runs as written.
        (eval "$(in_build "${pack//cpack/${CPACK:-cpack}}")") >"$scratch/cpack.log" 2>&1 \
            && packaged=yes || { cat "$scratch/cpack.log" >&2; fail "packaging as written failed"; }
    fi
    if [[ $cmd == *"apt install "* ]]; then
        checked=yes
        [ $packaged = yes ] || fail "README installs before the packaging command made a package"
        pattern=$(grep -oE 'apt install [^ ]+' <<<"$cmd" | cut -d' ' -f3)
        pattern=$(in_build "$pattern")
        shopt -s nullglob
        # shellcheck disable=SC2206
        matches=($pattern)
        shopt -u nullglob
        if [ ${#matches[@]} -ne 1 ] || [ ! -f "${matches[0]}" ]; then
            fail "'$pattern' names ${#matches[@]} file(s): ${matches[*]}"
        elif [ "$(dpkg-deb --field "${matches[0]}" Package 2>/dev/null)" != rz47 ]; then
            fail "${matches[0]} is not the rz47 package"
        fi
    fi
    if [[ $cmd == *"| build/bin/rz47-drive"* ]]; then
        checked=yes
        bash -c "$(in_build "$cmd")" >"$scratch/replies" 2>"$scratch/drive.log" \
            || { cat "$scratch/drive.log" >&2; fail "the rz47-drive example failed"; }
        inputs=$(grep -oE "'\\{[^']*\\}'" <<<"$cmd" | wc -l)
        replies=$(wc -l <"$scratch/replies")
        [ "$replies" -eq "$inputs" ] || fail "$inputs lines in, $replies replies out"
        ! grep -q '"error"' "$scratch/replies" || fail "a reply is an error: $(grep '"error"' "$scratch/replies")"
    fi
    if [[ $cmd == "rz47-soluzione "* ]]; then
        checked=yes
        # Run as written in a folder holding the class's record file; the
        # sheet must land where the command says, as a PDF.
        sheets="$scratch/sheets"
        mkdir -p "$sheets"
        printf '"livello1*rosso*1*1*2*2*3*4*5"\r\n"livello3*blu*2*1*3*4*7*5*9"\r\n"livello4*grigio*1*1*2*2*1*1*4"\r\n' \
            >"$sheets/classe.txt"
        (cd "$sheets" && eval "$build/bin/$cmd") >"$scratch/sheet.out" 2>"$scratch/sheet.log" \
            || { cat "$scratch/sheet.log" >&2; fail "the solution sheet example failed: $cmd"; }
        written=$(tail -n 1 "$scratch/sheet.out")
        [ "$(head -c 5 "$sheets/$written" 2>/dev/null)" = "%PDF-" ] || fail "$cmd wrote no PDF at $written"
    fi
    if [[ $cmd == "rz47-classe "* ]]; then
        checked=yes
        # Run as written beside a folder of hand-ins made by playing the
        # core; the report (and the table, when asked) must be written.
        class="$scratch/class"
        folder=$(awk '{ print $2 }' <<<"$cmd")
        mkdir -p "$class/$folder"
        "$build/bin/rz47-make-class" "$class/$folder" 6 30 >"$scratch/make-class.log" 2>&1 \
            || { cat "$scratch/make-class.log" >&2; fail "no class to report on"; }
        (cd "$class" && eval "$build/bin/$cmd") >"$scratch/class.out" 2>"$scratch/class.log" \
            || { cat "$scratch/class.log" >&2; fail "the class report example failed: $cmd"; }
        while IFS= read -r written; do
            case "$written" in
                *.pdf) [ "$(head -c 5 "$class/$written" 2>/dev/null)" = "%PDF-" ] || fail "$cmd wrote no PDF at $written" ;;
                *.csv) [ "$(head -c 3 "$class/$written" | od -An -tx1 | tr -d ' ')" = efbbbf ] \
                    || fail "$cmd wrote no CSV with a byte-order mark at $written" ;;
            esac
        done <"$scratch/class.out"
    fi
    [ $checked = yes ] || fail "no check for this README command: $cmd"
done
finish
