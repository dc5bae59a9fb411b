#!/bin/sh
# Proves that a test run writes nothing into a home folder, without looking at the user's own:
# the run's programs get HOME set to a folder of the run's own (test_home.sh).
#   home_check.sh prepare FOLDER   makes FOLDER an empty folder, before the run
#   home_check.sh check FOLDER     after the run: FOLDER must still be there and empty; every
#                                  entry that appeared in it is named
set -eu
mode=$1
folder=$2

case $mode in
  prepare)
    rm -rf "$folder"
    mkdir -p "$folder"
    echo "Home folder of the test run: $folder (empty)"
    ;;
  check)
    if [ ! -d "$folder" ]; then
      echo "The test run's home folder $folder is gone" >&2
      exit 1
    fi
    found=$(find "$folder" -mindepth 1 -printf '%P (%y, %s bytes)\n' | LC_ALL=C sort)
    if [ -n "$found" ]; then
      echo "The test run wrote into its home folder $folder; there appeared:" >&2
      printf '%s\n' "$found" | head -n 50 | sed 's/^/    /' >&2
      exit 1
    fi
    echo "Home folder of the test run $folder is still empty"
    ;;
  *)
    echo "usage: home_check.sh prepare|check FOLDER" >&2
    exit 2
    ;;
esac
