#!/usr/bin/env bash
# small_volume_test.sh ORN.EXE: copies, moves, appends and deletes on real small volumes mounted in folders of C:,
# whose free space that of the drive letter does not show. Mounting needs root; without it, or where the volume's
# file system cannot make a file immutable, the test says what it skipped and exits with 77.
set -euo pipefail
orn=$1
source "$(dirname "$0")/../../../scripts/common.sh"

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
# whole second copy.
volumes=("$drive_c/full" "$drive_c/near")
leave() {
  for volume in "${volumes[@]}"; do
    chattr -i "$volume/stuck" 2>/dev/null || true
    if mountpoint -q "$volume"; then umount "$volume" || umount -l "$volume"; fi
  done
}
trap leave EXIT
leave
for volume in "${volumes[@]}"; do
  mkdir -p "$volume"
  mount -t tmpfs -o size=1m tmpfs "$volume" || skip "cannot mount a tmpfs here"
done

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
fill_volume "$drive_c/full" 8192
fill_volume "$drive_c/near" 102400

immutable=1
chattr +i "$drive_c/near/stuck" 2>/dev/null || immutable=0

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
EOF
expected="0 1404, 0 1405, 0 1406, 01 filler	old.txt
0 1404, 0 1405, 0 1406, 01 filler	old.txt
0 1008, 0 1003, 0 1406, 01 filler	old.txt	stuck
10filler	old.txt
100"
if [ $immutable = 1 ]; then
  # The system agrees to delete such a file, and keeps it.
  echo 'deleted = FileDelete("C:\near\stuck")' >>"$script"
  echo 'Echo(deleted : " " : LastError() : " " : FileExist("C:\near\stuck"))' >>"$script"
  expected+=$'\n0 1590 1'
fi

actual=$(timeout 120 wine "$orn" --batch 'C:\small-volume.qxt' 8>&- </dev/null | tr -d '\r') || true
if [ "$actual" != "$expected" ]; then
  diff <(echo "$expected") <(echo "$actual") || true
  exit 1
fi
[ $immutable = 1 ] || skip "the volumes cannot make a file immutable, so a delete that the system only pretends to do was not tried"
