#!/bin/sh
# Runs a Qt program as the tests are run (test_home.sh) with a dbus-launch of its own first on
# PATH, and fails when that dbus-launch was started: a program that has no session bus address
# would start one, forking itself first (test_home.sh gives each program an address that does not
# exist). A dbus-launch in libdbus's own folder is tried before PATH, so there the check can only
# pass.
#   session_bus_check.sh SCRATCH PROGRAM [ARGUMENTS...]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
scratch=$1
shift
rm -rf "$scratch"
mkdir -p "$scratch/bin" "$scratch/home"
marker=$scratch/dbus-launch-started
cat >"$scratch/bin/dbus-launch" <<SCRIPT
#!/bin/sh
echo "\$*" >>"$marker"
exit 1
SCRIPT
chmod +x "$scratch/bin/dbus-launch"
if [ -x /usr/bin/dbus-launch ]; then
  echo "note: /usr/bin/dbus-launch is found before PATH, so this check cannot see a start"
fi
PATH=$scratch/bin:$PATH sh "$here/test_home.sh" "$scratch/home" "$scratch/program" "$@"
if [ -e "$marker" ]; then
  echo "$1 started dbus-launch with: $(cat "$marker")" >&2
  exit 1
fi
rm -rf "$scratch"
echo "$1 started no session bus"
