#!/usr/bin/env bash
# error_boxes_outside.sh ORN_EXE KEY TITLE [SCRIPT WINDOW]: a box that one of the engine's dialogs opens, seen and
# answered as a person would. It runs the real console host on an X screen of its own, on SCRIPT (by default one that
# fails at once), waits for the dialog called WINDOW (by default the error dialog) to show, presses KEY (alt+t, alt+m)
# from outside the Wine process, and expects the box called TITLE to show a light face with dark text in the X
# server's picture within 2 s, Enter to close it, the error dialog to show, Enter to close that, and the run to end
# with status 1 (on error 3052, for the default script). A failure keeps its screenshots.
set -euo pipefail
source "$(dirname "$0")/../../../scripts/common.sh"
source "$(dirname "$0")/../../support/checks.sh"
orn=$(realpath "$1") key=$2 title=$3 script=${4:-} first=${5:-^Error:}

work=$(mktemp -d)
cd "$work"
numbers=$work/display
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$numbers" >/dev/null 2>&1 &
server=$!
run=""
finish() {
  [ -z "$run" ] || kill "$run" 2>/dev/null || true
  [ -z "${prefix:-}" ] || remove_prefix "$prefix"
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  [ -n "${failed:-}" ] || rm -rf "$work"
}
trap finish EXIT
fail() {
  failed=1
  echo "FAILED: $* (in $work)" >&2
  exit 1
}

# until SECONDS COMMAND...: true once the command succeeds, polled every 0.1 s.
until_true() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}
has_display() { [ -n "$(tr -dc 0-9 <"$numbers")" ]; }
until_true 10 has_display || fail "Xvfb gave no display"
export DISPLAY=:$(tr -dc 0-9 <"$numbers")

prefix=$wine_dir/test-display${DISPLAY#:}-outside
remove_prefix "$prefix"
start_prefix "$prefix"
if [ -n "$script" ]; then
  cp "$script" failing.qxt
else
  printf 'x = 1\r\ny = undefinedThing + 1\r\n' >failing.qxt
fi
wine "$orn" failing.qxt >run.out 2>&1 &
run=$!

window() { xdotool search --name "$1" 2>/dev/null | head -1; }
shown() { [ -n "$(window "$1")" ]; }
gone() { [ -z "$(window "$1")" ]; }
ended() { ! kill -0 "$run" 2>/dev/null; }

# painted TITLE: the window's area in the X server's picture is mostly light, with some dark text on it.
painted() {
  local id geometry
  id=$(window "$1")
  [ -n "$id" ] || return 1
  geometry=$(xwininfo -id "$id" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
                                        /Width:/ {w = $2} /Height:/ {h = $2} END {printf "%dx%d+%d+%d", w, h, x, y}')
  xwd -root -silent >screen.xwd
  convert screen.xwd -crop "$geometry" +repage -colorspace Gray shown.png
  local light dark
  light=$(convert shown.png -threshold 75% -format '%[fx:mean]' info:)
  dark=$(convert shown.png -threshold 40% -negate -format '%[fx:mean*w*h]' info:)
  awk -v light="$light" -v dark="$dark" 'BEGIN { exit !(light > 0.5 && dark > 50) }'
}

until_true 60 shown "$first" || fail "no $first"
until_true 5 painted "$first" || fail "$first is not painted"
xdotool key "$key"
until_true 5 shown "^$title\$" || fail "$key opened no '$title'"
if ! until_true 2 painted "^$title\$"; then
  convert screen.xwd not-painted.png
  fail "'$title' is not painted within 2 s"
fi
xdotool key Return
until_true 5 gone "^$title\$" || fail "Enter did not close '$title'"
until_true 5 painted '^Error:' || fail "the error dialog is not painted"
xdotool key Return
until_true 10 ended || fail "Enter did not close the error dialog"
wait "$run" && status=0 || status=$?
run=""
# An error inside a dialog's procedure ends the run as one reported in a function, without the number.
[ -n "$script" ] || grep -q 'error 3052' run.out || fail "the run did not end on error 3052: $(cat run.out)"
[ "$status" -eq 1 ] || fail "exit status $status"
! grep -qE "$crash_report" run.out || fail "the run crashed: $(cat run.out)"
echo "passed: $title"
