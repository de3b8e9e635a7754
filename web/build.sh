#!/usr/bin/env bash
# Builds the browser edition into build-web/: the module (emscripten), the
# gear movies as sprite sheets, and rz47.html, one self-contained page.
# The pictures and Bix come from the desktop's media generators (build/bin).
#   web/build.sh            prints the page's path on its last line
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
OUT=$ROOT/build-web
MEDIA=$ROOT/build/bin
# Debian's emscripten finds its JavaScript helpers (acorn) there.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build build --target rz47media rz47genie >/dev/null

if [ ! -f "$OUT/build.ninja" ]; then
  emcmake cmake -S web -B "$OUT" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null 2>&1
fi
cmake --build "$OUT" >/dev/null

# Each movie of the gear table (its `.movie = "…"` fields, as the media's
# build reads them) as one strip of its frames, so the page can show any
# frame; movies/index.json lists them for the page, in the table's order.
mkdir -p "$OUT/movies"
mapfile -t colours < <(sed -nE 's/.*\.movie = "([^"]+)\.swf".*/\1/p' model/gear_table.h)
[ ${#colours[@]} -gt 0 ] || { echo "no gear movie named in model/gear_table.h" >&2; exit 1; }
listed=$(printf '"%s",' "${colours[@]}")
echo "[${listed%,}]" > "$OUT/movies/index.json"
for colour in "${colours[@]}"; do
  src=$MEDIA/$colour.swf
  sheet=$OUT/movies/$colour.webp
  if [ ! -f "$sheet" ] || [ "$src" -nt "$sheet" ]; then
    read -r width height < <(identify -format '%W %H\n' "$src" | head -n 1)
    frames=$(identify -format '%p\n' "$src" | wc -l)
    delay=$(identify -format '%T\n' "$src" | head -n 1)
    convert "$src" -coalesce +append -quality 80 "$sheet"
    printf '{"frames":%d,"width":%d,"height":%d,"delayMs":%d}\n' \
      "$frames" "$width" "$height" "$((delay > 0 ? delay * 10 : 50))" > "$OUT/movies/$colour.json"
  fi
done

if [ ! -x web/node_modules/.bin/esbuild ]; then
  (cd web && npm ci --no-audit --no-fund >/dev/null)
fi
node web/build_page.mjs "$OUT" "$MEDIA" >&2
echo "$OUT/rz47.html"
