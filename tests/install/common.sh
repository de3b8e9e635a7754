# Shared by the install tests: failure reporting and the layout every
# installed copy of the game must have.
set -euo pipefail

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
step() { echo "== $*"; }
finish() {
    if [ "$failures" -ne 0 ]; then echo "$failures check(s) failed" >&2; exit 1; fi
    echo "all checks passed"
}

# The names the game looks up in its program folder: the gear table's movies
# (its `.movie = "…"` fields, as the media's build reads them) and Bix.
gear_table="$(dirname "${BASH_SOURCE[0]}")/../../model/gear_table.h"
mapfile -t required_media < <(sed -nE 's/.*\.movie = "([^"]+)".*/\1/p' "$gear_table")
[ ${#required_media[@]} -gt 0 ] || { echo "no gear movie named in $gear_table" >&2; exit 1; }
required_media+=(genie.acs)
media_globs=('*.gif' '*.swf' '*.png' '*.svg' '*.acs')

# Lists the media files at the top of folder $1, one name a line, sorted.
list_media() {
    (cd "$1" && for g in "${media_globs[@]}"; do
        for f in $g; do [ -f "$f" ] && echo "$f"; done
    done) | LC_ALL=C sort
}

# Checks the program folder $1 of an installed copy against the build's
# output folder $2: the programs, every medium, nothing else runnable.
check_program_folder() {
    local dir=$1 bin=$2 f
    [ -x "$dir/rz47" ] || fail "$dir/rz47 is missing or not executable"
    for f in rz47-drive rz47-soluzione; do
        if [ -e "$bin/$f" ]; then
            [ -x "$dir/$f" ] || fail "$dir/$f is missing or not executable"
        fi
    done
    if [ -e "$bin/rz47-sound.so" ]; then
        [ -f "$dir/rz47-sound.so" ] || fail "the beep's module rz47-sound.so is not in the program folder"
    fi
    for f in "${required_media[@]}"; do
        [ -f "$dir/$f" ] || fail "medium $f is not in the program folder"
    done
    # A data file the build made but the install rules do not know (a new
    # kind of medium, say) would be missing from every installed copy.
    while IFS= read -r -d '' f; do
        list_media "$bin" | grep -qxF "$(basename "$f")" \
            || fail "$(basename "$f") is built beside the game but not installed"
    done < <(find "$bin" -maxdepth 1 -type f ! -perm /111 -print0)
    local want got
    want=$(list_media "$bin")
    got=$(list_media "$dir")
    [ "$want" = "$got" ] || fail "media differ from the build's: $(diff <(echo "$want") <(echo "$got") | grep '^[<>]' | tr '\n' ' ')"
    # Tests and generators are built into the same folder; none may ship.
    while IFS= read -r -d '' f; do
        case "$(basename "$f")" in
            rz47|rz47-drive|rz47-soluzione|rz47-sound.so) ;;
            *) fail "unexpected program in the program folder: $f" ;;
        esac
    done < <(find "$dir" -type f -perm /111 -print0)
    while IFS= read -r -d '' f; do
        [ "$(stat -c %a "$f")" = 644 ] || fail "medium $f has mode $(stat -c %a "$f"), not 644"
    done < <(find "$dir" -type f ! -perm /111 -print0)
}

# The menu entry's name is the application's id; the metainfo and the icon
# must be named after it. Prints the id of the one entry in folder $1.
find_app_id() {
    local entries=("$1"/*.desktop)
    if [ "${#entries[@]}" -ne 1 ] || [ ! -f "${entries[0]}" ]; then
        fail "expected one menu entry in $1, found: ${entries[*]}"
        echo missing
        return
    fi
    basename "${entries[0]}" .desktop
}
