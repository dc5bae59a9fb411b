#!/bin/sh
# Runs a Qt program as the tests are run (test_home.sh) and fails when it tried to start
# dbus-launch: a program that has no session bus address would start one, forking itself first
# (test_home.sh gives each program an address that does not exist). The program runs under strace,
# which sees every attempt of it or its children to execute dbus-launch wherever it lies: libdbus
# tries its own folder (/usr/bin/dbus-launch, from dbus-x11) before PATH, where a dbus-launch of
# the check's own comes first. Each attempt is made to fail, so that no real bus is started.
# Where tracing is refused (ptrace fails with EPERM, as some container profiles have it), nothing
# can be checked: the check says so and ends with exit status 77, which CTest counts as skipped.
#   session_bus_check.sh SCRATCH PROGRAM [ARGUMENTS...]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
scratch=$1
shift
if ! command -v strace >/dev/null 2>&1; then
  echo "strace is missing (scripts/setup.sh installs it): nothing can be checked" >&2
  exit 1
fi
rm -rf "$scratch"
mkdir -p "$scratch/bin" "$scratch/home"
if ! strace -qq -o /dev/null true 2>"$scratch/strace.err"; then
  if grep -q 'Operation not permitted' "$scratch/strace.err"; then
    echo "Skipped: tracing is refused here (ptrace: Operation not permitted), so no attempt to" \
      "start dbus-launch can be seen" >&2
    rm -rf "$scratch"
    exit 77
  fi
  cat "$scratch/strace.err" >&2
  echo "strace cannot trace here: nothing can be checked" >&2
  exit 1
fi
cat >"$scratch/bin/dbus-launch" <<SCRIPT
#!/bin/sh
exit 1
SCRIPT
chmod +x "$scratch/bin/dbus-launch"
trace=$scratch/dbus-launch-attempts
# The leak check at exit does not work under a tracer; the program's own test run has it.
status=0
PATH=$scratch/bin:$PATH ASAN_OPTIONS=detect_leaks=0 \
  strace -f -qq -e trace=execve -e inject=execve:error=ENOENT -e signal=none -o "$trace" \
  -P /usr/bin/dbus-launch -P /bin/dbus-launch -P "$scratch/bin/dbus-launch" \
  sh "$here/test_home.sh" "$scratch/home" "$scratch/program" "$@" 2>"$scratch/strace.err" ||
  status=$?
grep -v '^strace: Requested path' "$scratch/strace.err" >&2 || true
if grep -q 'execve("[^"]*dbus-launch"' "$trace"; then
  echo "$1 started dbus-launch:" >&2
  grep 'execve("[^"]*dbus-launch"' "$trace" >&2
  exit 1
fi
if [ "$status" -ne 0 ]; then
  echo "$1 failed with exit status $status" >&2
  exit "$status"
fi
rm -rf "$scratch"
echo "$1 started no session bus"
