# What the shell tests share: a check that counts failures, and a wait for a condition. Source it from bash.

failures=0

# check WHAT EXPECTED ACTUAL: tells and counts a failure when the two differ.
check() {
  [ "$2" == "$3" ] && return 0
  printf 'FAILED: %s\n  expected: %q\n  actual:   %q\n' "$1" "$2" "$3" >&2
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
