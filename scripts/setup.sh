#!/usr/bin/env bash
# Installs the Debian packages needed to build, test and run the editor, then
# checks that the build can really use them: a tiny CMake project finds every
# package and links one program against all of them, the fuzzing compiler
# links a fuzz target, and a locale with a decimal comma exists.
# The check is remembered by a stamp, so a run on a machine that has
# everything takes about a second. The stamp is written only when every check
# passed: after a failure the next run checks again and says what is wrong.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
check_src="$root/scripts/setup-check"
check_dir="$root/build/setup-check"
stamp="$check_dir/passed"

packages=(
  cmake ninja-build g++ pkg-config
  qtbase5-dev libqcustomplot-dev libqt-color-widgets-dev
  qt5-image-formats-plugins kimageformat-plugins libstb-dev libjpeg62-turbo-dev libassimp-dev zlib1g-dev libyaml-cpp-dev libyaml-dev libfyaml-dev libglm-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libgl-dev libgl1-mesa-dri libx11-dev
  clang libclang-rt-14-dev
  locales
  xvfb xauth xdotool
  strace
)
# A locale whose decimal separator is a comma, for the tests that make sure
# files are read the same whatever the process locale.
comma_locale=de_DE.UTF-8

fail() {
  echo "setup: $*" >&2
  exit 1
}

# Shows the part of a log from its first error on (all of it if none is marked).
show_errors() {
  if grep -qE 'CMake Error|FAILED:|error:' "$1"; then
    sed -nE '/CMake Error|FAILED:|error:/,$p' "$1" >&2
  else
    cat "$1" >&2
  fi
}

sudo_cmd=()
as_root() {
  if [ "$(id -u)" -ne 0 ] && [ ${#sudo_cmd[@]} -eq 0 ]; then
    command -v sudo >/dev/null 2>&1 || fail "not root and no sudo: cannot run '$*'"
    sudo_cmd=(sudo)
  fi
  "${sudo_cmd[@]}" "$@"
}

# Packages that are not fully installed (never installed, removed with their
# configuration kept, or left half-configured by an interrupted install).
installed=$(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  grep -qx "$p installed" <<<"$installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  command -v apt-get >/dev/null 2>&1 || fail "apt-get not found; install by hand: ${missing[*]}"
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  as_root apt-get update -qq || fail "apt-get update failed (network or /etc/apt/sources.list?)"
  as_root apt-get install -y -qq --no-install-recommends "${missing[@]}" ||
    fail "apt-get install failed for: ${missing[*]}"
  installed=$(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${packages[@]}" 2>/dev/null || true)
  still=()
  for p in "${missing[@]}"; do
    grep -qx "$p installed" <<<"$installed" || still+=("$p")
  done
  [ ${#still[@]} -eq 0 ] || fail "still not installed after apt-get: ${still[*]}"
fi

has_comma_locale() {
  locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'
}
if ! has_comma_locale; then
  echo "Generating locale $comma_locale"
  as_root localedef -i de_DE -f UTF-8 "$comma_locale" ||
    fail "could not generate the locale $comma_locale (localedef -i de_DE -f UTF-8 $comma_locale)"
  has_comma_locale || fail "locale $comma_locale missing from 'locale -a' after localedef"
fi

# The stamp holds what the last successful check saw: this script, the check
# project and the installed version of every package.
key=$({
  cat "${BASH_SOURCE[0]}" "$check_src/CMakeLists.txt" "$check_src/main.cpp"
  dpkg-query -W -f='${Package} ${Version}\n' "${packages[@]}"
} | sha256sum | cut -d' ' -f1)
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$key" ]; then
  exit 0
fi

echo "Checking the build tools and libraries (once after every change)"
rm -f "$stamp"
mkdir -p "$check_dir"
log="$check_dir/check.log"

for tool in cmake ninja g++ clang++ Xvfb xauth xvfb-run strace; do
  command -v "$tool" >/dev/null 2>&1 || fail "'$tool' not found although its package is installed"
done

if ! cmake -S "$check_src" -B "$check_dir/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >"$log" 2>&1; then
  show_errors "$log"
  fail "a package the build needs cannot be found or used by CMake (see the CMake error above; full log: $log)"
fi
if ! cmake --build "$check_dir/build" >>"$log" 2>&1; then
  show_errors "$log"
  fail "a program using every library of the build does not compile or link (see above; full log: $log)"
fi
"$check_dir/build/setup_check" ||
  fail "the program linked against every library does not run, or Qt cannot read every image format the editor imports (see above)"

cat >"$check_dir/fuzz_check.cpp" <<'EOF'
#include <cstddef>
#include <cstdint>
extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }
EOF
if ! clang++ -fsanitize=fuzzer,address "$check_dir/fuzz_check.cpp" -o "$check_dir/fuzz_check" >"$log" 2>&1; then
  show_errors "$log"
  fail "clang++ -fsanitize=fuzzer,address does not link a fuzz target (is libclang-rt-14-dev installed?)"
fi

LC_ALL=$comma_locale locale decimal_point 2>/dev/null | grep -qx ',' ||
  fail "the locale $comma_locale does not use a decimal comma"

echo "$key" >"$stamp"
echo "Build tools and libraries are complete"
