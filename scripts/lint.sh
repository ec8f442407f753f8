#!/usr/bin/env bash
# clang-tidy's function size and complexity checks (.clang-tidy) over the project's own sources,
# in parallel, on the compile commands of the given build. Prints each finding once.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
jobs=${JOBS:-$(nproc)}
# An include that climbs with ".." compiles past the layers' include roots, so no layer may use
# one; every source and test names its header from the top of its layer.
climbing=$(git ls-files -z '*.cpp' '*.h' |
  xargs -0 grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"][^">]*\.\.' || true)
if [ -n "$climbing" ]; then
  echo "$climbing" | sed 's/$/  <- include climbs with ".."; name the header from its layer root/'
  echo "lint: $(echo "$climbing" | wc -l) include(s) climb with \"..\"" >&2
  exit 1
fi
if [ ! -f "$build/compile_commands.json" ]; then
  echo "no $build/compile_commands.json: configure the build first (make build)" >&2
  exit 2
fi
# Headers are reached through the layers' include roots in the build tree, so both spellings of
# a project path count as ours.
ours="^$PWD/(.*/layers/[a-z]+/)?(Engine|Util|Game|Shell|Net|Deposit|App|Sandbox)/"
report=$(mktemp)
trap 'rm -f "$report"' EXIT
status=0
git ls-files 'Engine/*.cpp' 'Util/*.cpp' 'Game/*.cpp' 'Shell/*.cpp' 'Net/*.cpp' 'Deposit/*.cpp' 'App/*.cpp' \
  'Sandbox/*.cpp' |
  xargs -P "$jobs" -n 4 clang-tidy -p "$build" --quiet --header-filter="$ours" \
    >"$report" 2>/dev/null || status=$?
findings=$(grep -E 'warning:|error:' "$report" | sort -u || true)
if [ -n "$findings" ]; then
  echo "$findings"
  echo "lint: $(echo "$findings" | wc -l) finding(s)" >&2
  exit 1
fi
if [ "$status" -ne 0 ]; then
  echo "lint: clang-tidy failed without a finding; run it on one file to see why" >&2
  exit "$status"
fi
echo "lint: clean"
