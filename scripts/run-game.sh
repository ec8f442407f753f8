#!/usr/bin/env bash
# Opens the window when a display exists; otherwise says so and plays the headless demo.
set -euo pipefail
binary="$1"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$binary"
fi
echo "No display found: running the headless demo instead of the window."
exec "$binary" --headless --seed 1 --script "$(dirname "$0")/../App/demo.script"
