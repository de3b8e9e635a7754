#!/usr/bin/env bash
# Builds the flat reader's fuzzer with clang's libFuzzer and runs it over the
# seed lines kept beside this script.
#   run_fuzz.sh WORK_DIR [SECONDS] [extra libFuzzer options...]
fuzzer=fuzz_flat_line
sources=()
max_len=256
dict=flat_line.dict
source "$(dirname "$0")/../../fuzz_run.sh"
