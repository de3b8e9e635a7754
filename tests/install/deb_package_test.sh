#!/usr/bin/env bash
# Builds the .deb from the build tree, checks its control data and contents,
# lints it, unpacks it into a scratch root and starts the unpacked game.
# Usage: deb_package_test.sh BUILD_DIR BIN_DIR VERSION [SCREENSHOT_COPY]
source "$(dirname "$0")/common.sh"
build=$1 bin=$2 version=$3 keep=${4:-}
here=$(cd "$(dirname "$0")" && pwd)

scratch=$(mktemp -d "${TMPDIR:-/tmp}/rz47-deb.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

step ""${CPACK:-cpack}" -G DEB"
"${CPACK:-cpack}" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/pkg" >"$scratch/cpack.log" 2>&1 \
    || { cat "$scratch/cpack.log" >&2; fail "cpack failed"; finish; }
arch=$(dpkg --print-architecture)
deb="$scratch/pkg/rz47_${version}_${arch}.deb"
[ -f "$deb" ] || { ls -l "$scratch/pkg" >&2; fail "no $(basename "$deb") was built"; finish; }

step "control data"
dpkg-deb --info "$deb" | sed -n '/^ Package:/,$p'
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = rz47 ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)'"
[ "$(field Section)" = education ] || fail "Section is '$(field Section)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
depends=$(field Depends)
# The dependencies come from the programs' own libraries, so the toolkit's
# must be there: a .deb without them installs and then cannot start.
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6; do
    tr ',|' '\n\n' <<<"$depends" | awk '{ print $1 }' | grep -qxF "$lib" \
        || fail "Depends lacks $lib: $depends"
done

if command -v apt-get >/dev/null; then
    step "apt can install it here (simulated)"
    # What `sudo apt install ./rz47_*.deb` would do, without touching the
    # system: every dependency must be resolvable and nothing removed.
    if apt-get -s -q -o Debug::NoLocking=1 install "$deb" >"$scratch/apt.log" 2>&1; then
        grep -q '^Inst rz47 ' "$scratch/apt.log" || fail "apt would not install rz47: $(cat "$scratch/apt.log")"
        ! grep '^Remv ' "$scratch/apt.log" || fail "installing rz47 would remove packages"
    else
        cat "$scratch/apt.log" >&2; fail "apt cannot install the package"
    fi
fi

step "contents"
dpkg-deb --contents "$deb" >"$scratch/contents"
root="$scratch/root"
dpkg-deb -x "$deb" "$root"
app_id=$(find_app_id "$root/usr/share/applications")
bad=$(awk '$2 != "root/root"' "$scratch/contents")
[ -z "$bad" ] || fail "not owned by root: $bad"
for f in ./usr/bin/rz47 ./usr/bin/rz47-classe ./usr/share/man/man1/rz47-classe.1.gz ./usr/lib/rz47/rz47 "./usr/share/applications/$app_id.desktop" \
    "./usr/share/metainfo/$app_id.metainfo.xml" "./usr/share/icons/hicolor/scalable/apps/$app_id.svg" \
    ./usr/share/doc/rz47/copyright ./usr/share/doc/rz47/changelog.gz ./usr/share/man/man1/rz47.1.gz; do
    awk '{ print $6 }' "$scratch/contents" | grep -qxF "$f" || fail "the package lacks $f"
done

step "unpacked into a scratch root"
check_program_folder "$root/usr/lib/rz47" "$bin"
while IFS= read -r -d '' f; do
    case "$(file -b "$f")" in
        ELF*"not stripped"*) fail "$f is not stripped" ;;
    esac
done < <(find "$root/usr/lib/rz47" -type f -perm /111 -print0)

step "metadata"
# The whole tree, so that the metainfo, the menu entry it names and the
# icon are checked together.
appstreamcli validate-tree --no-net --pedantic --explain "$root" \
    || fail "appstreamcli rejects the installed metadata"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$root/usr/share/applications/$app_id.desktop" \
        || fail "desktop-file-validate rejects the menu entry"
fi

if command -v lintian >/dev/null; then
    step "lintian"
    # Every tag is shown; only errors fail the test.
    lintian --info --display-info --fail-on error --tag-display-limit 0 "$deb" \
        || fail "lintian reports errors"
else
    step "lintian not installed: skipped"
fi

step "start the unpacked game"
if command -v xvfb-run >/dev/null && command -v import >/dev/null; then
    # A random first display number keeps parallel X servers apart.
    QT_QPA_PLATFORM=xcb xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1280x1024x24" \
        bash "$here/smoke_run.sh" "$root/usr/bin/rz47" "$root/usr/lib/rz47" "$scratch/smoke" "$keep" \
        || fail "the unpacked game did not run"
    step "start it on a teacher's record"
    mkdir -p "$scratch/preset"
    printf '"livello2*verde*1*2*4*4*9*8*3"\r\n' >"$scratch/preset/record one.txt"
    QT_QPA_PLATFORM=xcb xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1280x1024x24" \
        bash "$here/smoke_run.sh" "$root/usr/bin/rz47" "$root/usr/lib/rz47" "$scratch/preset" "" "record one.txt" \
        || fail "the unpacked game did not run on a record"
else
    fail "xvfb-run or import is missing: cannot start the game"
fi

finish
