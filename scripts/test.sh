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
  -DVORLA_SANITIZE=ON -DVORLA_WERROR=ON -DVORLA_BUILD_TESTS=ON -DVORLA_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j "$jobs"

# One X server for the whole suite. The server picks a free display itself
# and reports it, so parallel runs on one machine never collide. It must not
# reset when its last client leaves: while it resets it refuses connections,
# and between two tests there may be no client at all.
runtime_dir=$(mktemp -d)
chmod 700 "$runtime_dir"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset 3>"$runtime_dir/display" 2>"$runtime_dir/xvfb.log" &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null; rm -rf "$runtime_dir"' EXIT
for _ in $(seq 100); do
  [ -s "$runtime_dir/display" ] && break
  sleep 0.1
done
if [ ! -s "$runtime_dir/display" ]; then
  echo "Xvfb did not start:" >&2
  cat "$runtime_dir/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(head -n 1 "$runtime_dir/display")"
export XDG_RUNTIME_DIR="$runtime_dir"
# The fuzz targets, built with clang in build/fuzz, each run on its seeds and 2000 inputs more;
# a crash, an input slower than 10 s or one needing more than 2 GB fails the suite.
fuzz_rc=0
bash "$root/scripts/fuzz.sh" || fuzz_rc=$?

# A test that fails for the shared display (a refused connection, another
# window in the way) gets one more run; a real fault fails both.
ctest_rc=0
ctest_log="$build/ctest.log"
ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 300 --repeat until-pass:2 \
  --output-log "$ctest_log" || ctest_rc=$?

# Every test that passed only on its second run, listed last so that none goes
# unnoticed among the passes: each is a fault to find, not noise.
retried=$(awk '
  match($0, /Test +#[0-9]+: [^ ]+/) {
    name = substr($0, RSTART, RLENGTH); sub(/^Test +#[0-9]+: /, "", name)
    if ($0 ~ /(Passed|Skipped) +[0-9.]+ sec/) last[name] = "pass"
    else { failed[name] = 1; last[name] = "fail" }
  }
  END { for (n in failed) if (last[n] == "pass") print n }' "$ctest_log" | sort)
if [ -n "$retried" ]; then
  echo
  echo "Tests that passed only on their second run ($(wc -l <<<"$retried")):"
  sed 's/^/    /' <<<"$retried"
fi
echo
echo "The whole test log: $ctest_log (the fuzz targets' logs: $root/build/fuzz/logs)"
[ "$ctest_rc" -ne 0 ] && exit "$ctest_rc"
exit "$fuzz_rc"
