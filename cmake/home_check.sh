#!/bin/sh
# Proves that a test run leaves the home folder as it was: "snapshot FILE" lists every file and
# folder below $HOME with its kind, size and modification time; "compare FILE" lists them again
# and names every entry added, removed or changed since the snapshot.
# Folders that tools outside the test run write on their own (a compiler cache filled by a build
# running meanwhile, say) can be left out by naming them, relative to $HOME and separated by
# blanks, in VORLA_HOME_CHECK_IGNORE; .cache/ccache is always left out.
set -eu
mode=$1
file=$2

listing() {
  set -- -path "$HOME/.cache/ccache"
  for ignored in ${VORLA_HOME_CHECK_IGNORE:-}; do
    set -- "$@" -o -path "$HOME/$ignored"
  done
  find "$HOME" -xdev \( "$@" \) -prune -o -mindepth 1 -printf '%P\t%y\t%s\t%T@\n' | LC_ALL=C sort
}

case $mode in
  snapshot)
    listing >"$file"
    echo "Home folder $HOME: $(wc -l <"$file") entries noted"
    ;;
  compare)
    [ -f "$file" ] || { echo "No snapshot of the home folder at $file" >&2; exit 1; }
    now=$(mktemp)
    trap 'rm -f "$now"' EXIT
    listing >"$now"
    if ! diff -u "$file" "$now" >/dev/null; then
      echo "The test run changed the home folder $HOME (- before, + after):" >&2
      diff -u "$file" "$now" | tail -n +3 | grep '^[-+]' | head -n 50 >&2
      exit 1
    fi
    echo "Home folder $HOME unchanged ($(wc -l <"$now") entries)"
    ;;
  *)
    echo "usage: home_check.sh snapshot|compare FILE" >&2
    exit 2
    ;;
esac
