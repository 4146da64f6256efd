#!/usr/bin/env bash
# early_code_test.sh ORN.EXE: the code of orn.exe that may run before the C runtime's constructors carries no stack
# canary. The image's callback, the watcher threads that it starts and the handler of Ctrl+C, which the system may call
# as the process starts, can all run before the constructor that sets the stack guard: a canary taken before it fails
# its check after it, and the checked build then traps as the run ends, about once in a few hundred runs. The functions
# that they call are followed too, except the members of the output, which exists only once the program runs.
# Skipped for a build without canaries.
set -euo pipefail
source "$(dirname "$0")/../support/checks.sh"
orn=$1

listing=$(x86_64-w64-mingw32-objdump -d -C --no-show-raw-insn "$orn")
grep -q '__stack_chk_guard' <<<"$listing" || exit 77

# Each function of the image, what it calls within the image, and whether it reads the stack guard.
graph=$(awk '
  /^[0-9a-f]+ <.*>:$/ { name = substr($0, index($0, "<") + 1); sub(/>:$/, "", name); print "function\t" name; next }
  /<(\.refptr\.)?__stack_chk_guard>/ { print "canary\t" name; next }
  /\tcall +[0-9a-f]+ </ { callee = substr($0, index($0, "<") + 1); sub(/>$/, "", callee); print "call\t" name "\t" callee }
' <<<"$listing")

roots=("(anonymous namespace)::OnImageEvent(void*, unsigned long, void*)" "(anonymous namespace)::Watch(void*)"
       "(anonymous namespace)::OnControl(unsigned long)")
declare -A seen=()
queue=()
for root in "${roots[@]}"; do
  grep -qxF "function	$root" <<<"$graph" || check "the early code is found" "$root" "nothing"
  queue+=("$root")
done
while [ ${#queue[@]} -gt 0 ]; do
  name=${queue[0]}
  queue=("${queue[@]:1}")
  [ -z "${seen[$name]:-}" ] || continue
  seen[$name]=1
  if grep -qxF "canary	$name" <<<"$graph"; then check "no stack canary before the runtime" "none in $name" "one"; fi
  while IFS=$'\t' read -r _ _ callee; do
    [[ $callee == ConsoleOutput::* || $callee == __imp_* || $callee == *"+0x"* ]] || queue+=("$callee")
  done < <(grep -F "call	$name	" <<<"$graph" || true)
done
[ "${#seen[@]}" -ge 3 ] || check "functions followed" "at least 3" "${#seen[@]}"
exit $((failures > 0))
