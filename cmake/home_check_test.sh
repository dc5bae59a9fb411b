#!/bin/sh
# Shows that the home check can fail: a program run as the tests are (test_home.sh) writes into
# $HOME, and the check must fail and name the file; an untouched home passes.
#   home_check_test.sh SCRATCH
set -eu
here=$(cd "$(dirname "$0")" && pwd)
scratch=$1
home=$scratch/home
rm -rf "$scratch"
sh "$here/home_check.sh" prepare "$home" >/dev/null

sh "$here/test_home.sh" "$home" "$scratch/program" sh -c ': >"$XDG_CACHE_HOME/own-cache"'
sh "$here/home_check.sh" check "$home" >/dev/null ||
  { echo "the check failed on a program that wrote only into its own folders" >&2; exit 1; }

sh "$here/test_home.sh" "$home" "$scratch/program" sh -c 'mkdir "$HOME/.config" && : >"$HOME/.config/written.conf"'
if sh "$here/home_check.sh" check "$home" 2>"$scratch/report"; then
  echo "the check passed although a program wrote into \$HOME" >&2
  exit 1
fi
grep -q '\.config/written\.conf (f, 0 bytes)' "$scratch/report" ||
  { echo "the check did not name the file written:" >&2; cat "$scratch/report" >&2; exit 1; }

rm -rf "$home"
if sh "$here/home_check.sh" check "$home" 2>/dev/null; then
  echo "the check passed although the home folder was removed" >&2
  exit 1
fi
rm -rf "$scratch"
echo "The home check passes an untouched home and names what a program wrote into \$HOME"
