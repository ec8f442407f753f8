#!/usr/bin/env bash
# Runs every libFuzzer harness of a sanitized build, one after the other, with the given limit
# (-runs=N or -max_total_time=S). Prints each one's figures; the first crash prints its log's tail
# and fails the run.
set -euo pipefail
build=$1
shift
cd "$(dirname "$0")/.."
for fuzzer in "$build"/fuzz/fuzz_*; do
    name=${fuzzer##*/fuzz_}
    log=$build/$name.log
    mkdir -p "$build/corpus/$name"
    echo "== $name"
    if ! "$fuzzer" "$@" -artifact_prefix="$build/$name-" -print_final_stats=1 \
        "$build/corpus/$name" "fuzz/corpus/$name" >"$log" 2>&1; then
        tail -n 60 "$log"
        exit 1
    fi
    grep -E '^stat::number_of_executed_units|^Done' "$log"
done
