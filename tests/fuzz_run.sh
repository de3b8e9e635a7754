# Shared by the fuzzers' scripts: builds a libFuzzer target with clang and
# runs it over the seed corpus beside the calling script. The caller sets
#   fuzzer   the program's name, and FUZZER.cpp beside the script is its entry
#   sources  the project's sources it needs, as paths or globs from the root
#   max_len  the longest input to try
#   dict     the dictionary's file name beside the script
# and sources this file with its own arguments:
#   run_fuzz.sh WORK_DIR [SECONDS] [extra libFuzzer options...]
# New inputs go into WORK_DIR/corpus; the seeds are only read. Exits 77 (a
# skip for CTest) when clang or its fuzzing runtime is missing.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="${1:?usage: run_fuzz.sh WORK_DIR [SECONDS] [options...]}"
seconds="${2:-20}"
shift $(( $# >= 2 ? 2 : 1 ))

cxx="$(command -v clang++ || command -v clang++-14 || true)"
if [ -z "$cxx" ]; then
    echo "clang++ not found: fuzzing skipped" >&2
    exit 77
fi
files=()
for pattern in "${sources[@]}"; do
    # shellcheck disable=SC2206  # the pattern is a glob on purpose
    files+=("$root"/$pattern)
done
mkdir -p "$work/corpus"
if ! "$cxx" -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
        -Wall -Wextra -Wpedantic -I"$root" "${files[@]}" "$here/$fuzzer.cpp" \
        -o "$work/$fuzzer" 2>"$work/build.log"; then
    if grep -q "libclang_rt.fuzzer\|cannot find.*fuzzer" "$work/build.log"; then
        echo "clang's fuzzing runtime is missing: fuzzing skipped" >&2
        exit 77
    fi
    cat "$work/build.log" >&2
    exit 1
fi
cat "$work/build.log" >&2

cd "$work"
# A finding fails the run: libFuzzer would otherwise exit 77, which CTest
# takes for a skip.
exec "./$fuzzer" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 -error_exitcode=1 -max_len="$max_len" \
    -dict="$here/$dict" -print_final_stats=1 "$@" corpus "$here/corpus"
