#!/usr/bin/env bash
# Installs what is missing, builds the editor optimised and starts it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build/release"

bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVORLA_SANITIZE=OFF -DVORLA_BUILD_TESTS=OFF -DVORLA_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target VORLAEditor

editor="$build/bin/VORLAEditor"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found; to run the editor under Xvfb: xvfb-run -a -s \"-screen 0 1600x1000x24\" $editor"
  exit 1
fi
exec "$editor"
