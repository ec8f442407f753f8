#!/usr/bin/env bash
# Runs every libFuzzer harness of a sanitized build with the given limit (-runs=N or
# -max_total_time=S), JOBS of them at a time (one a core by default): each harness is a
# single-threaded process, so the cores would otherwise idle. Prints each one's figures in the
# harnesses' order; a crash prints its log's tail and fails the run.
set -euo pipefail
build=$1
shift
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}

run_one() {
    local fuzzer=$1
    shift
    local name=${fuzzer##*/fuzz_}
    mkdir -p "$build/corpus/$name"
    if "$fuzzer" "$@" -artifact_prefix="$build/$name-" -print_final_stats=1 \
        "$build/corpus/$name" "fuzz/corpus/$name" >"$build/$name.log" 2>&1; then
        echo ok >"$build/$name.status"
    else
        echo failed >"$build/$name.status"
    fi
}

fuzzers=("$build"/fuzz/fuzz_*)
running=0
for fuzzer in "${fuzzers[@]}"; do
    if [ "$running" -ge "$jobs" ]; then
        wait -n
        running=$((running - 1))
    fi
    run_one "$fuzzer" "$@" &
    running=$((running + 1))
done
wait

status=0
for fuzzer in "${fuzzers[@]}"; do
    name=${fuzzer##*/fuzz_}
    echo "== $name"
    if [ "$(cat "$build/$name.status")" != ok ]; then
        tail -n 60 "$build/$name.log"
        status=1
        continue
    fi
    grep -E '^stat::number_of_executed_units|^Done' "$build/$name.log"
done
exit "$status"
