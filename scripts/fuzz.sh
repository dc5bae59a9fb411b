#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (build/fuzz) and runs each on its seeds.
#   bash scripts/fuzz.sh            each target for 2000 inputs past its seeds or one minute,
#                                   whichever ends first (the test suite's smoke run)
#   bash scripts/fuzz.sh SECONDS    each target for SECONDS, all at once
# A crash, an input slower than 10 s or one that needs more than 2 GB fails the run; the input
# is kept in build/fuzz/findings/ and the target's log in build/fuzz/logs/. New inputs found in
# a timed run are kept in build/fuzz/grown/<target>/, never in the committed seeds.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build/fuzz"
seconds=${1:-}
jobs=$(nproc)

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLA_FUZZ=ON \
  -DVORLA_BUILD_TESTS=OFF -DVORLA_BUILD_BENCHMARKS=OFF \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang >/dev/null
cmake --build "$build" -j "$jobs"

mkdir -p "$build/findings" "$build/logs"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Runs one target in an empty working folder, so that the relative paths an input names find
# nothing of the project's; the scene target's folder holds a copy of the built-in assets, so
# that the meshes, images and profiles a scene names ("assets/...") are really read. The scene
# reader logs a line for much of what it refuses: that target's own stderr is closed (libFuzzer
# keeps its reports and the sanitizers' on a copy of it), so that its log stays small.
run_target() {
  local name=$1 limit=()
  local work="$scratch/$name"
  local grown="$work/grown"
  if [ -n "$seconds" ]; then
    grown="$build/grown/$name"
    limit=(-max_total_time="$seconds")
  else
    limit=(-runs=2000 -max_total_time=60)
  fi
  mkdir -p "$work" "$grown"
  local options=(-rss_limit_mb=2048 -timeout=10 -print_final_stats=1
                 -artifact_prefix="$build/findings/$name-")
  if [ "$name" = scene_file_fuzz ]; then
    options+=(-dict="$root/fuzz/yaml.dict" -close_fd_mask=2)
    cp -R "$build/bin/assets" "$work/assets"
  fi
  # Every warned image it reads logs the warning.
  if [ "$name" = image_wire_fuzz ]; then options+=(-close_fd_mask=2); fi
  # Like the tests, each target keeps its settings and caches (the GL driver's shader cache)
  # in folders of its own, and its HOME is the run's own home, which must stay empty.
  (cd "$work" && sh "$root/cmake/test_home.sh" "$run_home" "$build/home/$name" "$build/bin/$name" \
      "${options[@]}" "${limit[@]}" "$grown" "$root/fuzz/corpus/$name") >"$build/logs/$name.log" 2>&1
}

run_home="$build/run-home"
sh "$root/cmake/home_check.sh" prepare "$run_home" >/dev/null
targets=()
for program in "$build"/bin/*_fuzz; do targets+=("$(basename "$program")"); done
declare -A pids
for name in "${targets[@]}"; do
  run_target "$name" &
  pids[$name]=$!
done
failed=0
for name in "${targets[@]}"; do
  if wait "${pids[$name]}"; then status=clean; else status=FAILED; failed=1; fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/logs/$name.log")
  printf '%-20s %-8s %s inputs\n' "$name" "$status" "${runs:-?}"
  if [ "$status" = FAILED ]; then
    # The sanitizer's or libFuzzer's report, without the engine's log lines before it.
    grep -v -e '^Shader input ' -e ' not found in Group Property ' "$build/logs/$name.log" |
      tail -n 40 >&2
  fi
done
sh "$root/cmake/home_check.sh" check "$run_home" >/dev/null || failed=1
exit "$failed"
