#!/usr/bin/env bash
# concurrent_copies_test.sh ORN.EXE: several runs of orn.exe copy onto one target at once, in rounds. After each
# round the target must be one whole source, copied by a run that says its copy landed; a copy that did not land
# says so. Each round of the first kind begins without a target. In the third kind a further run holds the target
# open for reading, letting others write but not delete it, so that no copy can put a new file in its place and each
# one that lands is written into it.
set -euo pipefail
orn_exe=$1
source "$(dirname "$0")/../../../scripts/common.sh"
source "$(dirname "$0")/../../support/checks.sh"
unset DISPLAY

start_test_prefix test

work=$(mktemp -d)
trap 'touch "$work/stop"; wait; rm -rf "$work"' EXIT
cd "$work"

runs=8
rounds=12
for ((run = 1; run <= runs; run++)); do
  # Sources of 0.7 to 3.5 MB, each of its own byte: a copy that starts while a larger one is under way tears the
  # target when both write into it.
  head -c $((run * 400000 + 300000)) /dev/zero | tr '\0' "$(printf "\\$(printf '%03o' $((64 + run)))")" >"source$run"
done

# Each round begins when the file go.ROUND appears, and each run tells its copy's result in ROUND.RUN.
cat >copy.qxt <<EOF
ErrorMode(@OFF)
For round = 1 To $rounds
    While !FileExist("go." : round)
        TimeDelay(0.01)
    EndWhile
    copied = 9
    copied = FileCopy("source" : param1, "target", 0)
    FilePut(round : "." : param1 : ".tmp", copied : " " : LastError())
    FileRename(round : "." : param1 : ".tmp", round : "." : param1)
Next
EOF
cat >hold.qxt <<'EOF'
IntControl(39, 3, 0, 0, 0)
held = FileOpen("target", "READ")
Echo(held != 0)
While !FileExist("stop")
    TimeDelay(0.01)
EndWhile
FileClose(held)
EOF

fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}
await_seconds=30
all_told() { [ "$(find . -name "$1.*" ! -name '*.tmp' | wc -l)" -eq $runs ]; }

# copy_in_rounds new|replaced|held: the runs copy in rounds, each checked once all have told their results.
copy_in_rounds() {
  rm -f go.* stop out* target [0-9]* "~orn"*
  head -c 1000000 /dev/zero | tr '\0' '0' >target
  cp target before
  if [ "$1" = held ]; then
    timeout 60 wine "$orn_exe" --batch hold.qxt </dev/null >out-hold 2>&1 8>&- &
    await test -s out-hold || true
    [ "$(tr -d '\r' <out-hold)" = 1 ] || fail "$1: the target was not held: $(cat out-hold)"
  fi
  local pids=() landed=0 failed=0 torn=0
  for ((run = 1; run <= runs; run++)); do
    timeout 60 wine "$orn_exe" --batch copy.qxt "$run" </dev/null >"out$run" 2>&1 8>&- &
    pids+=($!)
  done
  for ((round = 1; round <= rounds; round++)); do
    if [ "$1" = new ]; then rm -f target before; fi
    touch "go.$round"
    await all_told "$round" || {
      fail "$1: round $round: not all runs told their results"
      break
    }
    # The target is the copy that landed last, or where none did, what it was.
    local whole="" landed_now=()
    for ((run = 1; run <= runs; run++)); do
      case $(cat "$round.$run") in
        "1 0") landed_now+=("$run") ;;
        "0 1008") failed=$((failed + 1)) ;;
        *) fail "$1: round $round: run $run said $(cat "$round.$run")" ;;
      esac
    done
    landed=$((landed + ${#landed_now[@]}))
    for run in "${landed_now[@]:-}"; do
      if [ -n "$run" ] && cmp -s "source$run" target; then whole=$run; fi
    done
    if [ ${#landed_now[@]} -eq 0 ]; then
      if [ -e before ]; then cmp -s before target; else [ ! -e target ]; fi ||
        fail "$1: round $round: no copy landed, and yet the target changed"
    elif [ -z "$whole" ]; then
      torn=$((torn + 1))
    fi
    cp target before
  done
  for pid in "${pids[@]}"; do wait "$pid" || fail "$1: a run ended with status $?: $(cat out*)"; done
  touch stop
  wait
  [ $torn -eq 0 ] || fail "$1: after $torn of $rounds rounds the target was no copy that landed"
  [ $landed -ge $rounds ] || fail "$1: only $landed copies landed"
  ! ls "~orn"* 2>/dev/null || fail "$1: temporaries were left"
  echo "$1: $landed copies landed, $failed failed with 1008"
}

copy_in_rounds new
copy_in_rounds replaced
copy_in_rounds held
[ $failures -eq 0 ]
