#!/usr/bin/env bash
# Builds the record fuzzer with clang's libFuzzer and runs it over the seed
# corpus of real record files kept beside this script.
#   run_fuzz.sh WORK_DIR [SECONDS] [extra libFuzzer options...]
fuzzer=fuzz_records
sources=(records/cp1252.cpp records/record_format.cpp records/record_lines.cpp)
max_len=8192
dict=records.dict
source "$(dirname "$0")/../../fuzz_run.sh"
