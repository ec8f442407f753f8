#!/bin/sh
# The long kill soak: bot play on one data folder, killed with SIGKILL at random instants
# (1000 times unless KILLS says otherwise), each restart checked for a sound store and board.
set -eu
BUILD=${BUILD:-build}
COINSTACK_KILLS=${KILLS:-1000} exec "$BUILD/tests_App" --gtest_filter='KillSoak.*'
