#!/bin/sh
# Shows that the session-bus check skips, saying why, where tracing is refused: run under a
# filter that makes every ptrace call fail with EPERM (NO_PTRACE), the check must end with exit
# status 77 (skipped, for CTest) and name the reason; neither a pass nor a failure is right there.
#   session_bus_check_test.sh SCRATCH NO_PTRACE PROGRAM [ARGUMENTS...]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
scratch=$1
no_ptrace=$2
shift 2
rm -rf "$scratch"
mkdir -p "$scratch"
status=0
"$no_ptrace" sh "$here/session_bus_check.sh" "$scratch/check" "$@" >"$scratch/output" 2>&1 ||
  status=$?
if [ "$status" -ne 77 ]; then
  echo "where tracing is refused the check ended with exit status $status, not 77 (skipped):" >&2
  cat "$scratch/output" >&2
  exit 1
fi
if ! grep -q 'tracing is refused here (ptrace: Operation not permitted)' "$scratch/output"; then
  echo "the check skipped without saying why:" >&2
  cat "$scratch/output" >&2
  exit 1
fi
rm -rf "$scratch"
echo "Where tracing is refused, the session-bus check skips and says why"
