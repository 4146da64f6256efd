# What the shell tests share: a check that counts failures, and a wait for a condition. Source it from bash.

failures=0

# check WHAT EXPECTED ACTUAL: tells and counts a failure when the two differ.
check() {
  [ "$2" == "$3" ] && return 0
  printf 'FAILED: %s\n  expected: %q\n  actual:   %q\n' "$1" "$2" "$3" >&2
  failures=$((failures + 1))
}

# Wine's line for an exception that nothing in a program handled, such as a trap of the checked build. It goes to the
# program's standard error, and may come as the program ends, after all that it printed and with its status set.
crash_report='wine: Unhandled|, starting debugger'

# check_match WHAT PATTERN ACTUAL: as check, for a pattern of [[ ]]. A crash report fails, even where the pattern
# leaves room for more lines.
check_match() {
  if [[ $3 == $2 ]] && ! grep -qE "$crash_report" <<<"$3"; then return 0; fi
  printf 'FAILED: %s\n  expected: %s\n  actual:   %q\n' "$1" "$2" "$3" >&2
  failures=$((failures + 1))
}

# await CONDITION...: true once the command succeeds, false after await_seconds (20 unless set).
await() {
  local tries
  for ((tries = 0; tries < ${await_seconds:-20} * 20; tries++)); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}
