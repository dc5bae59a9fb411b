#!/bin/sh
# Runs a test program with folders of its own for everything that programs keep in a home
# folder: settings (the file dialogs' history), caches (shader caches, font caches), data and
# the runtime folder. They lie below the build folder, one set per test program, so that a test
# run leaves the user's home folder as it was.
#   test_home.sh FOLDER PROGRAM [ARGUMENTS...]
set -eu
home=$1
shift
mkdir -p "$home/config" "$home/cache" "$home/data" "$home/state" "$home/runtime"
chmod 700 "$home/runtime"
HOME=$home
XDG_CONFIG_HOME=$home/config
XDG_CACHE_HOME=$home/cache
XDG_DATA_HOME=$home/data
XDG_STATE_HOME=$home/state
XDG_RUNTIME_DIR=$home/runtime
export HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME XDG_STATE_HOME XDG_RUNTIME_DIR
exec "$@"
