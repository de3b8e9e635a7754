#!/usr/bin/env bash
# Builds the formula fuzzer with clang's libFuzzer and runs it over the seed
# corpus beside this script.
#   run_fuzz.sh WORK_DIR [SECONDS] [extra libFuzzer options...]
# New inputs go into WORK_DIR/corpus; the seeds are only read. Exits 77 (a
# skip for CTest) when clang or its fuzzing runtime is missing.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
work="${1:?usage: run_fuzz.sh WORK_DIR [SECONDS] [options...]}"
seconds="${2:-20}"
shift $(( $# >= 2 ? 2 : 1 ))

cxx="$(command -v clang++ || command -v clang++-14 || true)"
if [ -z "$cxx" ]; then
    echo "clang++ not found: fuzzing skipped" >&2
    exit 77
fi
mkdir -p "$work/corpus"
# The formulas need only the machine's number helpers, but their source
# brings in the rest of the machine core.
if ! "$cxx" -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
        -Wall -Wextra -Wpedantic -I"$root" \
        "$root"/model/*.cpp "$root"/experiment/*.cpp "$root"/records/*.cpp "$root/notebook/expression.cpp" \
        "$here/fuzz_expression.cpp" \
        -o "$work/fuzz_expression" 2>"$work/build.log"; then
    if grep -q "libclang_rt.fuzzer\|cannot find.*fuzzer" "$work/build.log"; then
        echo "clang's fuzzing runtime is missing: fuzzing skipped" >&2
        exit 77
    fi
    cat "$work/build.log" >&2
    exit 1
fi
cat "$work/build.log" >&2

cd "$work"
exec ./fuzz_expression -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 -max_len=600 \
    -dict="$here/expression.dict" -print_final_stats=1 "$@" corpus "$here/corpus"
