#!/usr/bin/env bash
# Opens the window when a display exists. Without one the program says so and plays the headless
# demo instead: each step in words with a text picture of the board (the stacks and their coin
# numbers, the balance, the goals), then the path of a PNG of its last frame.
set -euo pipefail
exec "$1"
