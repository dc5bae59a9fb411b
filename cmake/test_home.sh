#!/bin/sh
# Runs a test program with HOME set to the test run's own home folder, which must stay empty,
# and with settings, cache, data, state and runtime folders of the program's own, where the
# libraries keep what they write by themselves (the GL driver's shader cache, the file dialogs'
# history, font caches). Both lie below the build folder, so a test run writes nothing into the
# user's home folder, and a write into $HOME shows in the run's home (home_check.sh).
#   test_home.sh RUN_HOME FOLDER PROGRAM [ARGUMENTS...]
set -eu
run_home=$1
folder=$2
shift 2
mkdir -p "$folder/config" "$folder/cache" "$folder/data" "$folder/state" "$folder/runtime"
chmod 700 "$folder/runtime"
HOME=$run_home
XDG_CONFIG_HOME=$folder/config
XDG_CACHE_HOME=$folder/cache
XDG_DATA_HOME=$folder/data
XDG_STATE_HOME=$folder/state
XDG_RUNTIME_DIR=$folder/runtime
# No session bus: Qt asks the session bus whether accessibility is on, and without an address
# libdbus forks the program to start dbus-launch. Between that fork and its exec the child
# allocates, which deadlocks under the sanitizers' allocator when another thread held its lock,
# and then the program waits for the child for ever. A bus address that does not exist fails at
# once, with no child.
DBUS_SESSION_BUS_ADDRESS=unix:path=$folder/runtime/no-session-bus
export HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME XDG_STATE_HOME XDG_RUNTIME_DIR
export DBUS_SESSION_BUS_ADDRESS
exec "$@"
