#!/usr/bin/env bash
# plain_prefix_test.sh ORN.EXE: orn.exe in a prefix as Wine makes it for a user, with its usual graphics driver and no
# display, where no window can be made: Display still waits its time, and Ctrl+C ends that wait.
set -euo pipefail
source "$(dirname "$0")/../../scripts/common.sh"
source "$(dirname "$0")/../support/checks.sh"
orn=$1
unset DISPLAY

mkdir -p "$wine_dir"
exec 8>"$wine_dir/plain.lock"
flock 8
prefix=$wine_dir/plain
[ -d "$prefix" ] || {
  start_prefix "$prefix.new" 8>&-
  wine reg delete 'HKCU\Software\Wine\Drivers' /v Graphics /f >/dev/null 2>&1 8>&-
  wineserver -k
  wineserver -w
  mv "$prefix.new" "$prefix"
}
start_prefix "$prefix" 8>&-

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The times are the engine's own; a notice that is left at once takes a few milliseconds.
cat >display.qxt <<'SCRIPT'
t = GetTickCount()
r = Display(2, "Title", "Text")
waited = GetTickCount() - t
Echo(r : " " : (waited >= 1900 && waited < 4000))
t = GetTickCount()
Display(-1, "Title", "Text")
waited = GetTickCount() - t
Echo(waited >= 900 && waited < 3000)
SCRIPT
timeout 60 wine "$orn" --batch display.qxt </dev/null >out 2>err 8>&- && status=0 || status=$?
check "Display: status" 0 "$status"
check "Display: waits its time" "$(printf '0 1\n1')" "$(tr -d '\r' <out)"
check "Display: the notice" "$(printf 'Title\nText\nTitle\nText')" "$(tr -d '\r' <err)"

printf 'Echo("on")\nDisplay(30, "Title", "Text")\nEcho("after")\n' >interrupted.qxt
started=$(date +%s%N)
wine "$orn" --batch interrupted.qxt </dev/null >out 2>err 8>&- &
pid=$!
await grep -q on out || check "Ctrl+C in Display: started" started "not started"
kill -INT "$pid"
wait "$pid" && status=0 || status=$?
check "Ctrl+C in Display: status" 1 "$status"
check "Ctrl+C in Display: output" on "$(tr -d '\r' <out)"
check "Ctrl+C in Display: stopped" \
  "$(printf 'Title\nText\ninterrupted.qxt:2: 194: Execution terminated by user request\nDisplay(30, "Title", "Text")')" \
  "$(tr -d '\r' <err)"
(($(date +%s%N) - started < 20000000000)) || check "Ctrl+C in Display: soon" "within 20 s" "later"
exit $((failures > 0))
