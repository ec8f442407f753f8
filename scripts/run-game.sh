#!/usr/bin/env bash
# Opens the window when a display exists; the program itself says so and plays the headless demo
# when there is none.
set -euo pipefail
exec "$1"
