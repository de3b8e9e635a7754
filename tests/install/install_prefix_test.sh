#!/usr/bin/env bash
# `cmake --install` into a scratch prefix: one program folder with the game
# and all its media, a launcher on the PATH and the desktop files.
# Usage: install_prefix_test.sh BUILD_DIR BIN_DIR
source "$(dirname "$0")/common.sh"
build=$1 bin=$2

scratch=$(mktemp -d "${TMPDIR:-/tmp}/rz47-install.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/prefix with blank"

step "cmake --install into $prefix"
"${CMAKE:-cmake}" --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 \
    || { cat "$scratch/install.log" >&2; fail "cmake --install failed"; finish; }

step "layout"
check_program_folder "$prefix/lib/rz47" "$bin"
app_id=$(find_app_id "$prefix/share/applications")
for f in \
    "share/applications/$app_id.desktop" \
    "share/metainfo/$app_id.metainfo.xml" \
    "share/icons/hicolor/scalable/apps/$app_id.svg" \
    share/man/man1/rz47.1.gz \
    share/man/man1/rz47-soluzione.1.gz \
    share/doc/rz47/copyright \
    share/doc/rz47/changelog.gz; do
    [ -f "$prefix/$f" ] || fail "$f is not installed"
done
cmp -s "$bin/rz47.svg" "$prefix/share/icons/hicolor/scalable/apps/$app_id.svg" \
    || fail "the icon is not the generated rz47.svg"
png="$prefix/share/icons/hicolor/256x256/apps/$app_id.png"
file -b "$png" | grep -q '256 x 256' || fail "the icon in 256x256 is $(file -b "$png")"
for page in rz47 rz47-soluzione; do
    gzip -t "$prefix/share/man/man1/$page.1.gz" || fail "the manual page of $page is not valid gzip"
    if command -v man >/dev/null; then
        man --warnings -l "$prefix/share/man/man1/$page.1.gz" 2>&1 >/dev/null | grep . \
            && fail "the manual page of $page has formatting warnings"
    fi
done
[ -x "$prefix/bin/rz47-soluzione" ] || fail "bin/rz47-soluzione is missing: the teacher's sheet is not on the PATH"

step "staged install (DESTDIR), as distributions build packages"
DESTDIR="$scratch/stage" "${CMAKE:-cmake}" --install "$build" --prefix /usr >"$scratch/stage.log" 2>&1 \
    || { cat "$scratch/stage.log" >&2; fail "cmake --install with DESTDIR failed"; }
check_program_folder "$scratch/stage/usr/lib/rz47" "$bin"
[ -x "$scratch/stage/usr/bin/rz47" ] || fail "the staged install has no launcher"

step "launcher"
# A stand-in for the game records how it was started, so the launcher is
# checked on its own: it must exec the program folder's copy in the same
# process, keep the working folder (record files are named from it) and pass
# every argument through unchanged, even when reached through a symlink.
launcher="$prefix/bin/rz47"
[ -x "$launcher" ] || fail "bin/rz47 is missing or not executable"
cat >"$prefix/lib/rz47/rz47" <<'STANDIN'
#!/bin/sh
out=$RZ47_STANDIN_OUT
{ echo "pid=$$"; echo "cwd=$(pwd)"; echo "argc=$#"; for a in "$@"; do echo "arg=[$a]"; done; } >"$out"
STANDIN
mkdir -p "$scratch/links" "$scratch/work dir"
ln -s "$launcher" "$scratch/links/rz47"
for via in "$launcher" "$scratch/links/rz47"; do
    out="$scratch/standin.out"
    rm -f "$out"
    (cd "$scratch/work dir" && RZ47_STANDIN_OUT=$out exec "$via" "record one.txt" "" '$HOME*') &
    pid=$!
    wait "$pid" || fail "launcher $via exited with $?"
    expected=$(printf '%s\n' "pid=$pid" "cwd=$scratch/work dir" argc=3 \
        "arg=[record one.txt]" "arg=[]" 'arg=[$HOME*]')
    [ -f "$out" ] || { fail "launcher $via did not start the program folder's copy"; continue; }
    [ "$(cat "$out")" = "$expected" ] \
        || fail "launcher $via: got $(tr '\n' ' ' <"$out"), wanted $(echo "$expected" | tr '\n' ' ')"
done

finish
