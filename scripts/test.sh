#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs the whole suite (OpenGL and GUI tests
# included, benchmarks once each) under one Xvfb server.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build/test"
jobs=$(nproc)

bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVORLA_SANITIZE=ON -DVORLA_BUILD_TESTS=ON -DVORLA_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j "$jobs"

runtime_dir=$(mktemp -d)
chmod 700 "$runtime_dir"
trap 'rm -rf "$runtime_dir"' EXIT
XDG_RUNTIME_DIR="$runtime_dir" xvfb-run -a -s "-screen 0 1600x1200x24" \
  ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 300
