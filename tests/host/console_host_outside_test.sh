#!/usr/bin/env bash
# orn.exe as it meets the Linux side: SIGINT from the first instant, SIGQUIT, a pipe that its reader closes, output that
# cannot be written or closed descriptors, and a TEMP without room. None of these can be made from inside Wine.
#   console_host_outside_test.sh ORN.EXE
set -euo pipefail
source "$(dirname "$0")/../../scripts/common.sh"
source "$(dirname "$0")/../support/checks.sh"
orn_exe=$1
unset DISPLAY

start_test_prefix test

work=$(mktemp -d)
full=$work/full
cleanup() {
  mountpoint -q "$full" && umount "$full"
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"


orn() { timeout 60 wine "$orn_exe" --batch "$@" 8>&-; }

ended() { ! kill -0 "$1" 2>/dev/null; }
lines() { wc -l <out; }
more_lines() { [ "$(lines)" -gt "$1" ]; }

# Ctrl+C, as the terminal sends it: a SIGINT once the script runs. Each row is a name, the script, how many SIGINTs it
# gets, the status and a pattern for standard error (both with \n for a line end). A script whose Ctrl+Break is ignored
# must go on after the first.
interrupts=(
  "loop|Echo('on')\nWhile 1\nEndWhile|1|1|s.qxt:[23]: 194: Execution terminated by user request\n*"
  "delay|Echo('on')\nDelay(30)|1|1|s.qxt:2: 194: Execution terminated by user request\nDelay(30)"
  "display|Echo('on')\nDisplay(30, 'T', 'x')|1|1|T\nx\ns.qxt:2: 194: Execution terminated by user request\nDisplay(30, 'T', 'x')"
  "silent|IntControl(12, 4, 0, 0, 0)\nEcho('on')\nWhile 1\nEndWhile|1|1|orn: the script was stopped by Ctrl+C"
  "ignored|IntControl(12, 8, 0, 0, 0)\nWhile 1\nEcho('on')\nDelay(0.05)\nEndWhile|2|1|orn: ended at once by a second Ctrl+C"
)
for row in "${interrupts[@]}"; do
  IFS='|' read -r name script signals status pattern <<<"$row"
  pattern=$(printf '%b' "$pattern")
  printf '%b\n' "$script" >s.qxt
  : >out
  wine "$orn_exe" --batch s.qxt </dev/null >out 2>err 8>&- &
  pid=$!
  await grep -q on out || check "$name: started" started "not started"
  for ((signal = 1; signal <= signals; signal++)); do
    if ((signal > 1)); then
      before=$(lines)
      # Far enough apart to be two presses: signals within 100 ms count as one.
      await more_lines $((before + 4)) || check "$name: goes on after the first" "more lines" "$(lines)"
    fi
    kill -INT "$pid" 2>/dev/null || check "$name: running at SIGINT $signal" running ended
  done
  await ended "$pid" || {
    check "$name: ended" ended "still running"
    kill -KILL "$pid"
  }
  wait "$pid" && actual=0 || actual=$?
  check "$name: status" "$status" "$actual"
  check_match "$name: standard error" "$pattern" "$(cat err)"
done

# timeout signals the process and then its group: that is one interruption, not two.
printf "Echo('on')\nWhile 1\nEndWhile\n" >s.qxt
timeout -s INT 5 wine "$orn_exe" --batch s.qxt </dev/null >out 2>err 8>&- || true
check_match "timeout: standard error" "s.qxt:[23]: 194: Execution terminated by user request*" "$(cat err)"

# Ctrl+C from the first instant: while Wine starts (ended as any program, by the signal), before the script starts,
# before its first line and in it. None may give 0, or name a line that did not run.
# interrupt_early DELAY ARG...: orn.exe with the arguments, sent a SIGINT after DELAY seconds; its status is then in
# `actual`, 124 when it hung. A SIGINT that comes while Wine's own allocator is at work can wreck Wine's heap (seen as
# "Fatal glibc error: malloc assertion failure", or as nothing at all), and the process hangs, or the C library ends
# it when it meets the damage ("malloc(): mismatching next->prev_size"): in about 1 of 300 such runs under load. So a
# run that hangs or ends so is run once more, and only a second such end in a row counts.
glibc_heap_damage='malloc(): |free(): |double free or corruption|corrupted size|Fatal glibc error'
interrupt_early() {
  local delay=$1 session tries
  shift
  for ((tries = 1; tries <= 2; tries++)); do
    setsid timeout --preserve-status -s INT "$delay" wine "$orn_exe" "$@" </dev/null >out 2>err 8>&- &
    session=$!
    if await_seconds=30 await ended "$session"; then
      wait "$session" && actual=0 || actual=$?
      if [ "$tries" -eq 1 ] && grep -Eq "$glibc_heap_damage" err; then
        echo "Wine's heap was damaged at a SIGINT after ${delay}s (try $tries): $(head -c 200 err)" >&2
        continue
      fi
      return 0
    fi
    pkill -KILL -s "$session" || true
    wait "$session" 2>/dev/null || true
    actual=124
    echo "orn.exe hung at a SIGINT after ${delay}s (try $tries): $(head -c 200 err)" >&2
  done
}

printf 'Echo("line1")\nDelay(5)\nEcho("line2")\n' >early.qxt
for delay in 0.002 0.005 0.01 0.02 0.03 0.04 0.05 0.06 0.07 0.08 0.09 0.1 0.11 0.12 0.15 0.3; do
  interrupt_early "$delay" --batch early.qxt
  case "$actual|$(cat out)|$(cat err)" in
    "130||" | "1||orn: stopped by Ctrl+C before the script started") ;;
    "1||early.qxt: 194: Execution terminated by user request") ;;
    "1|line1|early.qxt:1: 194: Execution terminated by user request"$'\n''Echo("line1")') ;;
    "1|line1|early.qxt:2: 194: Execution terminated by user request"$'\n'"Delay(5)") ;;
    *) check "Ctrl+C after ${delay}s" "a stop that names no line that did not run" "$actual|$(cat out)|$(cat err)" ;;
  esac
done

# Ctrl+C while --encode starts: OUTPUT is not written after it, and the status is never 0. (A larger script would keep
# it busy for longer, but a SIGINT that comes while Wine allocates much memory can wreck its own heap and hang it.)
awk 'BEGIN { for (i = 0; i < 20000; i++) printf "x%d = %d\n", i, i }' >large.qxt
for delay in 0.002 0.01 0.02 0.03; do
  rm -f large.qxc
  interrupt_early "$delay" --encode large.qxt large.qxc
  written=$([ -f large.qxc ] && echo written || echo none)
  case "$actual|$(cat err)|$written" in
    "130||none" | "1|orn: stopped by Ctrl+C before large.qxc was written|none") ;;
    *) check "Ctrl+C in --encode after ${delay}s" "a stop, and no OUTPUT" "$actual|$(cat err)|$written" ;;
  esac
done
rm -f large.qxt large.qxc

# SIGQUIT under Wine ends the one thread that receives it. Whichever thread of orn.exe it ends, in a wait before any
# output or after some, the process ends at once.
printf 'FilePut("started", "")\nDelay(30)\n' >quiet.qxt
printf 'Echo("on")\nFilePut("started", "")\nDelay(30)\n' >talks.qxt
for script in quiet talks; do
  for ((thread = 0; ; thread++)); do
    rm -f started
    wine "$orn_exe" --batch $script.qxt </dev/null >out 2>err 8>&- &
    pid=$!
    await test -f started || check "SIGQUIT $script: started" started "not started"
    threads=("/proc/$pid/task/"*)
    ((thread < ${#threads[@]})) || {
      kill -KILL "$pid"
      wait "$pid" || true
      break
    }
    kill -QUIT "${threads[thread]##*/}"
    await ended "$pid" || {
      check "SIGQUIT $script, thread $thread: ended" ended "still running"
      kill -KILL "$pid"
    }
    wait "$pid" && actual=0 || actual=$?
    check "SIGQUIT $script, thread $thread: status" 1 "$actual"
    check "SIGQUIT $script, thread $thread: standard error" "orn: ended at once by SIGQUIT" "$(cat err)"
  done
done

# A reader that goes away ends the run at once and quietly, both an endless one and one that would end.
printf 'i = 0\nWhile 1\ni = i + 1\nEcho(i)\nEndWhile\n' >endless.qxt
printf 'For i = 1 To 100000\nEcho(i)\nNext\nFilePut("ended", "")\n' >finite.qxt
for script in endless finite; do
  { orn $script.qxt 2>err && echo 0 >status || echo $? >status; } | head -3 >out
  check "$script | head: output" "$(printf '1\n2\n3')" "$(cat out)"
  check "$script | head: status" 3 "$(cat status)"
  check "$script | head: standard error" "" "$(cat err)"
done
check "finite | head: stopped" "" "$(ls ended 2>/dev/null)"

# Any other failed write: one line that names the cause. Lines that were written stay whole before the failure.
printf 'Echo("hello")\n' >hello.qxt
orn hello.qxt >/dev/full 2>err && actual=0 || actual=$?
check "/dev/full: status" 3 "$actual"
check "/dev/full: standard error" "orn: cannot write to standard output: Disk full." "$(cat err)"
orn hello.qxt >&- 2>err && actual=0 || actual=$?
check "closed: status" 3 "$actual"
check "closed: standard error" "orn: cannot write to standard output: Invalid handle." "$(cat err)"

# The Echo whose line cannot be written does not return: nothing after it runs.
printf 'Echo("once")\nFilePut("went on", "")\nWhile 1\nEndWhile\n' >once.qxt
for output in /dev/full closed; do
  redirect=">$output"
  [ $output == closed ] && redirect=">&-"
  eval "orn once.qxt $redirect 2>err" && actual=0 || actual=$?
  check "Echo into $output: status" 3 "$actual"
  check "Echo into $output: went on" "" "$(ls 'went on' 2>/dev/null)"
done

# A box's lines go out while the script goes on, and a failure to write them ends the run.
printf 'Message("T", "x")\nDelay(30)\n' >box-waits.qxt
wine "$orn_exe" --batch box-waits.qxt </dev/null >out 2>err 8>&- &
pid=$!
await grep -q x err || check "box in a wait: shown" "$(printf 'T\nx')" "$(cat err)"
kill -0 "$pid" 2>/dev/null || check "box in a wait: still waiting" waiting ended
kill -KILL "$pid" && wait "$pid" || true
printf 'Message("T", "x")\nWhile 1\nEndWhile\n' >box-loops.qxt
printf 'For i = 1 To 1000\nEcho(i)\nNext\nMessage("T", "x")\nWhile 1\nEcho("on")\nEndWhile\n' >box-echoes.qxt
for script in box-loops box-echoes; do
  for errors in /dev/full closed; do
    redirect="2>$errors"
    [ $errors == closed ] && redirect="2>&-"
    eval "timeout 20 wine \"\$orn_exe\" --batch $script.qxt >out $redirect 8>&-" && actual=0 || actual=$?
    check "$script into $errors: status" 3 "$actual"
  done
done

# Where standard output and standard error meet, the lines of a box come between the Echo lines before and after it:
# in one file through one descriptor or two, and in one pipe.
printf 'Echo(1)\nMessage("T", "x")\nFor i = 2 To 3000\nEcho(i)\nNext\nMessage("T", "y")\nEcho("end")\n' >order.qxt
expected=$(printf '1\nT\nx\n' && seq 2 3000 && printf 'T\ny\nend')
for meeting in "one descriptor" "two descriptors" "a pipe"; do
  rm -f both
  case $meeting in
    "one descriptor") orn order.qxt >both 2>&1 ;;
    "two descriptors") orn order.qxt >>both 2>>both ;;
    "a pipe") orn order.qxt 2>&1 | cat >both ;;
  esac
  check "boxes among lines in $meeting" "$expected" "$(cat both)"
done

# With standard input and output both closed, Wine would give descriptor 1 to a file of its own, and the output would
# go there. ./run keeps it a closed one for the script.
bash -c 'exec 0<&- 1>&-; exec "$0" --batch hello.qxt' "$root/run" 2>err 8>&- && actual=0 || actual=$?
check "./run with standard input and output closed: status" 3 "$actual"
check "./run with standard input and output closed: standard error" \
  "orn: cannot write to standard output: Invalid handle." "$(cat err)"

if [ "$(id -u)" -ne 0 ]; then
  echo "The full volumes need root to be mounted; those cases were left out." >&2
  ((failures == 0)) && exit 77
  exit 1
fi
mkdir "$full"
mount -t tmpfs -o size=64k tmpfs "$full"
printf 'For i = 1 To 20000\nEcho("line " : i)\nNext\n' >lines.qxt
orn lines.qxt >"$full/out" 2>err && actual=0 || actual=$?
check "full disk: status" 3 "$actual"
check "full disk: standard error" "orn: cannot write to standard output: Disk full." "$(cat err)"
for ((i = 1; i <= 20000; i++)); do echo "line $i"; done >expected
size=$(stat -c %s "$full/out")
[ "$size" -gt 60000 ] && cmp -s -n "$size" expected "$full/out" || check "full disk: output kept" "a start" "$size bytes"

# Batch mode needs room for its log in TEMP before it starts.
rm "$full/out"
head -c 1M /dev/zero >"$full/filler" 2>/dev/null || true
temp="Z:${full//\//\\}"
printf 'Message("Title", "Text")\n' >box.qxt
timeout 60 wine cmd /c "set TEMP=$temp&& set TMP=$temp&& Z:${orn_exe//\//\\} --batch box.qxt" >out 2>err 8>&- &&
  actual=0 || actual=$?
check "TEMP without room: status" 2 "$actual"
check "TEMP without room: standard error" "orn: no room for the log file in $temp\\: Disk full." "$(tr -d '\r' <err)"

exit $((failures > 0))
