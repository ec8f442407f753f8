#!/bin/sh
# The long purchase kill sweep: each step of a purchase on each path killed with SIGKILL (10 times
# unless KILLS says otherwise, the timed steps over a spread of offsets), against a sandbox of its
# own, each restart checked for the pack credited exactly once. PATHS narrows it (a gtest filter
# on the path names, e.g. '*paycenter*').
set -eu
BUILD=${BUILD:-build}
COINSTACK_PURCHASE_KILLS=${KILLS:-10} exec "$BUILD/tests_App" \
  --gtest_filter="Paths/PurchaseKillTest.*/${PATHS:-*}"
