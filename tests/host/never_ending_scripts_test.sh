#!/usr/bin/env bash
# never_ending_scripts_test.sh ORN.EXE: orn.exe refuses, at once and without growing, a script named by a device or
# by a FIFO whose writer never stops. Only the Linux side can make the FIFO.
set -euo pipefail
source "$(dirname "$0")/../../scripts/common.sh"
orn=$1
unset DISPLAY

# The prefix is started here, outside the memory limit below, which its server and services would otherwise keep for
# the tests that use it next.
start_test_prefix test
work=$(mktemp -d)
writer=
finish() {
  [ -z "$writer" ] || kill "$writer" 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

mkfifo "$work/fifo.qxt"
yes 'Echo(1)' >"$work/fifo.qxt" 2>/dev/null &
writer=$!

failed=0
for path in /dev/zero "$work/fifo.qxt"; do
  name="Z:${path//\//\\}"
  status=0
  # A reader without bounds would reach the limit in seconds, and fail with another line.
  (ulimit -v 4000000 && exec timeout 60 wine "$orn" --batch "$name" 8>&-) >"$work/out" 2>"$work/err" || status=$?
  expected="orn: cannot read $name: it is a device or a pipe, not a file"
  if [ "$status" != 2 ] || [ "$(cat "$work/err")" != "$expected" ] || [ -s "$work/out" ]; then
    echo "$path: status $status, errors: $(head -c 300 "$work/err")" >&2
    failed=1
  fi
done
exit "$failed"
