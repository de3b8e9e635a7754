#!/usr/bin/env bash
# Builds the formula fuzzer with clang's libFuzzer and runs it over the seed
# corpus beside this script.
#   run_fuzz.sh WORK_DIR [SECONDS] [extra libFuzzer options...]
fuzzer=fuzz_expression
# The formulas need only the machine's number helpers, but their source
# brings in the rest of the machine core.
sources=('model/*.cpp' 'records/*.cpp' notebook/expression.cpp)
max_len=600
dict=expression.dict
source "$(dirname "$0")/../../fuzz_run.sh"
