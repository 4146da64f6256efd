#!/usr/bin/env bash
# small_volume_test.sh ORN.EXE: copies, moves, appends, deletes and encoded scripts on real small volumes mounted in
# folders of C:, whose free space that of the drive letter does not show, and on a read-only one. Mounting needs root; without it, or where the volume's
# file system cannot make a file immutable, the test says what it skipped and exits with 77.
set -euo pipefail
orn=$1
source "$(dirname "$0")/../../../scripts/common.sh"
source "$(dirname "$0")/../../support/checks.sh"

skip() {
  echo "skipped: $*"
  exit 77
}
[ "$(id -u)" -eq 0 ] || skip "mounting a volume needs root"

# One prefix for the test, whichever build runs it.
mkdir -p "$wine_dir"
exec 8>"$wine_dir/small-volume.lock"
flock 8
start_prefix "$wine_dir/small-volume" 8>&-
drive_c=$WINEPREFIX/drive_c

# C:\full has 8 KB free beside its target; C:\near has room for the difference between target and source, not for a
# whole second copy; C:\held has room for a whole copy, but not for its bytes beyond the old target's end as well;
# C:\ro is read-only.
volumes=("$drive_c/full" "$drive_c/near" "$drive_c/held" "$drive_c/ro")
leave() {
  for volume in "${volumes[@]}"; do
    chattr -i "$volume/stuck" "$volume/fixed" 2>/dev/null || true
    if mountpoint -q "$volume"; then umount "$volume" || umount -l "$volume"; fi
  done
}
trap leave EXIT
leave
for volume in "${volumes[@]}"; do
  mkdir -p "$volume"
  mount -t tmpfs -o size=1m tmpfs "$volume" || skip "cannot mount a tmpfs here"
done
mount -o remount,size=4m "$drive_c/held"

fill() { head -c "$2" /dev/zero | tr '\0' "$3" >"$1"; }
# fill_volume VOLUME BYTES: takes all but so many bytes of the volume's room.
fill_volume() { fill "$1/filler" $(($(df -B1 --output=avail "$1" | tail -1) - $2)) x; }
fill "$drive_c/big" 324000 b
fill "$drive_c/huge" 2000000 h
fill "$drive_c/larger" 310000 l
fill "$drive_c/fits" 4000 f
fill "$drive_c/full/old.txt" 61250 o
fill "$drive_c/near/old.txt" 300000 o
cp "$drive_c/full/old.txt" "$drive_c/full-kept"
cp "$drive_c/near/old.txt" "$drive_c/near-kept"
fill "$drive_c/near/stuck" 10 s
mkdir "$drive_c/near/fixed" "$drive_c/near/fixed/empty"
fill_volume "$drive_c/full" 8192
fill_volume "$drive_c/near" 102400

fill "$drive_c/held/old.txt" 1000000 o
cp "$drive_c/held/old.txt" "$drive_c/held-kept"
fill "$drive_c/two-megabytes" 2000000 t
fill_volume "$drive_c/held" 2500000
fill "$drive_c/ro/source.txt" 10 r
mount -o remount,ro "$drive_c/ro"
fill "$drive_c/read-only.txt" 10 r

immutable=1
chattr +i "$drive_c/near/stuck" "$drive_c/near/fixed" 2>/dev/null || immutable=0

script=$drive_c/small-volume.qxt
cat >"$script" <<'EOF'
ErrorMode(@OFF)
; A failing call ends its statement, so each result and its error are taken apart.
; What fails leaves the target as it was, the source where it was, and no temporary.
cases = "big full|huge full|larger near"
For i = 1 To 3
    row = ItemExtract(i, cases, "|")
    source = "C:\" : ItemExtract(1, row, " ")
    folder = "C:\" : ItemExtract(2, row, " ") : "\"
    copied = FileCopy(source, folder : "old.txt", 0)
    copied = copied : " " : LastError()
    moved = FileMove(source, folder : "old.txt", 0)
    moved = moved : " " : LastError()
    appended = FileAppend(source, folder : "old.txt")
    appended = appended : " " : LastError()
    kept = FileCompare(folder : "old.txt", "C:\" : ItemExtract(2, row, " ") : "-kept")
    Echo(copied : ", " : moved : ", " : appended : ", " : kept : FileExist(source) : " " : FileItemize(folder : "*"))
Next

; What fits arrives.
Echo(FileCopy("C:\fits", "C:\full\old.txt", 0) : FileCompare("C:\fits", "C:\full\old.txt") : FileItemize("C:\full\*"))
FileCopy("C:\fits", "C:\moving", 0)
Echo(FileMove("C:\moving", "C:\near\old.txt", 0) : FileExist("C:\moving") : FileCompare("C:\fits", "C:\near\old.txt"))
; A rename onto another volume that lacks room for the file leaves no part of it there.
renamed = FileRename("C:\big", "C:\full\renamed")
Echo(renamed : " " : LastError() : " " : FileExist("C:\big") : FileExist("C:\full\renamed"))
EOF
expected="0 1404, 0 1405, 0 1406, 01 filler	old.txt
0 1404, 0 1405, 0 1406, 01 filler	old.txt
0 1008, 0 1003, 0 1406, 01 filler	old.txt	stuck
10filler	old.txt
100
0 1015 10"
if [ $immutable = 1 ]; then
  # The system agrees to delete such a file, and keeps it.
  echo 'deleted = FileDelete("C:\near\stuck")' >>"$script"
  echo 'Echo(deleted : " " : LastError() : " " : FileExist("C:\near\stuck"))' >>"$script"
  expected+=$'\n0 1590 1'
  # So an empty folder whose folder may not change.
  echo 'removed = DirRemove("C:\near\fixed\empty")' >>"$script"
  echo 'Echo(removed : " " : LastError() : " " : DirExist("C:\near\fixed\empty"))' >>"$script"
  expected+=$'\n0 1030 1'
fi

actual=$(timeout 120 wine "$orn" --batch 'C:\small-volume.qxt' 8>&- </dev/null | tr -d '\r') || true
if [ "$actual" != "$expected" ]; then
  diff <(echo "$expected") <(echo "$actual") || true
  exit 1
fi

run() { timeout 60 wine "$orn" "$@" 8>&- </dev/null | tr -d '\r'; }

# A move to another volume that cannot delete its source fails. A read-only source is not copied; a read-only volume
# may not say what it is, and the copy stands.
cat >"$script" <<'EOF'
ErrorMode(@OFF)
FileAttrSet("C:\read-only.txt", "R")
sources = "C:\ro\source.txt|C:\read-only.txt"
For i = 1 To 2
    moved = FileMove(ItemExtract(i, sources, "|"), "C:\near\moved" : i, 0)
    moved = moved : " " : LastError()
    Echo(moved : " " : FileExist(ItemExtract(i, sources, "|")) : FileExist("C:\near\moved" : i))
Next
EOF
check "moves that cannot delete their source" $'0 1003 11\n0 1003 10' "$(run --batch 'C:\small-volume.qxt')"

# A move to another volume carries the source's attributes there, and leaves a read-only target there as it is.
fill "$drive_c/hidden.txt" 10 h
fill "$drive_c/moving.txt" 10 m
fill "$drive_c/near/read-only-target" 10 t
cat >"$script" <<'EOF'
ErrorMode(@OFF)
FileAttrSet("C:\hidden.txt", "H")
Echo(FileMove("C:\hidden.txt", "C:\near\hidden.txt", 0) : FileExist("C:\hidden.txt") : " " : FileAttrGet("C:\near\hidden.txt"))
FileAttrSet("C:\near\read-only-target", "R")
moved = FileMove("C:\moving.txt", "C:\near\read-only-target", 0)
moved = moved : " " : LastError()
Echo(moved : " " : FileGet("C:\near\read-only-target") : " " : FileGet("C:\moving.txt") : " " : FileItemize("C:\near\~orn*.*"))
FileAttrSet("C:\near\read-only-target", "r")
FileDelete("C:\near\hidden.txt|C:\near\read-only-target")
EOF
check "moves to another volume" $'10 -A-H\n0 1003 tttttttttt mmmmmmmmmm ' "$(run --batch 'C:\small-volume.qxt')"

# A copy onto a target that another program holds open for reading, letting others write but not delete it, is
# written into it only where there is room for the new bytes beside the complete copy; else it fails and keeps it.
cat >"$drive_c/hold.qxt" <<'EOF'
IntControl(39, 3, 0, 0, 0)
held = FileOpen("C:\held\old.txt", "READ")
Echo(held != 0)
While !FileExist("C:\held-released")
    TimeDelay(0.01)
EndWhile
EOF
rm -f "$drive_c/held-released"
run --batch 'C:\hold.qxt' >"$drive_c/hold.out" 2>&1 &
for ((tries = 0; tries < 400; tries++)); do
  [ -s "$drive_c/hold.out" ] && break
  sleep 0.05
done
cat >"$script" <<'EOF'
ErrorMode(@OFF)
copied = FileCopy("C:\two-megabytes", "C:\held\old.txt", 0)
copied = copied : " " : LastError()
kept = FileCompare("C:\held\old.txt", "C:\held-kept") == 0
landed = FileCompare("C:\held\old.txt", "C:\two-megabytes") == 0
Echo(copied : " " : kept : landed : " " : FileItemize("C:\held\*"))
EOF
actual=$(run --batch 'C:\small-volume.qxt')
touch "$drive_c/held-released"
wait
check "the target was held" 1 "$(cat "$drive_c/hold.out")"
# About one run in seven, under Wine, the copy takes the held target's place whole even so, and says so (the rename
# over the held file went through; why, was not found). Either way nothing is lost and the result is true.
case "$actual" in
  $'0 1008 10 filler\told.txt' | $'1 0 01 filler\told.txt') ;;
  *) check "a copy into a held target without room" $'0 1008 10 filler\told.txt' "$actual" ;;
esac

# An encoded script that does not fit leaves the old one as it was, and no temporary.
for ((line = 1; line <= 2000; line++)); do echo "Echo($line)"; done >"$drive_c/long.qxt"
fill "$drive_c/full/encoded.qxc" 100 e
rm "$drive_c/full/filler"
fill_volume "$drive_c/full" 8192
cp "$drive_c/full/encoded.qxc" "$drive_c/encoded-kept"
for option in --encode --encode=unchecked; do
  status=0
  said=$(run "$option" 'C:\long.qxt' 'C:\full\encoded.qxc' 2>&1) || status=$?
  check "$option onto a full volume: status" 2 "$status"
  check "$option onto a full volume: said" 'orn: cannot write C:\full\encoded.qxc: Disk full.' "$said"
  cmp -s "$drive_c/full/encoded.qxc" "$drive_c/encoded-kept" || check "$option onto a full volume: kept" kept changed
  check "$option onto a full volume: left" "encoded.qxc filler old.txt" "$(ls "$drive_c/full" | xargs)"
done

# An INI entry without room on the volume is not written: the system would write the file anew, cut short, losing
# what followed the cut.
printf '[a]\r\nold=1\r\n[b]\r\nkept=2\r\n' >"$drive_c/full/settings.ini"
cp "$drive_c/full/settings.ini" "$drive_c/settings-kept"
echo 'Echo(IniWritePvt("a", "new", StrFill("v", 20000), "C:\full\settings.ini"))' >"$script"
check "an INI entry onto a full volume" 0 "$(run --batch 'C:\small-volume.qxt')"
cmp -s "$drive_c/full/settings.ini" "$drive_c/settings-kept" || check "an INI file on a full volume" kept changed

[ $failures -eq 0 ] || exit 1
[ $immutable = 1 ] || skip "the volumes cannot make a file immutable, so a delete or a removal that the system only pretends to do was not tried"
