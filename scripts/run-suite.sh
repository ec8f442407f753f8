#!/usr/bin/env bash
# Runs a build's whole suite once, JOBS tests at a time. Only the tests labelled "browser" (they
# drive the real browser, which can stall on a loaded machine) get two more tries when they fail;
# any other failure fails the run as it stands, so a new race shows the first time it loses.
set -uo pipefail
build=$1
shift
jobs=${JOBS:-$(nproc)}
cd "$build" || exit 2
ctest -j "$jobs" --output-on-failure "$@" && exit 0
failed=Testing/Temporary/LastTestsFailed.log
[ -s "$failed" ] || exit 1
browser=$(ctest -N -L browser | sed -nE 's/^ *Test +#([0-9]+):.*/\1/p')
others=$(cut -d: -f1 "$failed" | grep -vxF -f <(echo "$browser") || true)
if [ -n "$others" ]; then
    echo "Failed, and not run again (they do not drive the browser):"
    awk -F: 'NR == FNR { other[$1]; next } ($1 in other) { print "  " $2 }' <(echo "$others") "$failed"
    exit 1
fi
echo "Only browser tests failed; running them again:"
ctest --rerun-failed --repeat until-pass:2 --output-on-failure "$@"
