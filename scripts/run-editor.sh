#!/usr/bin/env bash
# Installs what is missing, builds the editor optimised and starts it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build/release"

editor="$build/bin/VORLAEditor"
no_display() { [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; }
xvfb_hint="xvfb-run -a -s \"-screen 0 1600x1000x24\" $editor"
# Said before the build as well, so that a run without a display can be stopped at once.
if no_display; then
  echo "No display found: the editor will be built, but it starts only with an X server."
  echo "To start it under Xvfb once built: $xvfb_hint"
fi

bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVORLA_SANITIZE=OFF -DVORLA_BUILD_TESTS=OFF -DVORLA_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target VORLAEditor

if no_display; then
  echo "No display found; to run the editor under Xvfb: $xvfb_hint"
  exit 1
fi
exec "$editor"
