#!/usr/bin/env bash
# files_outside_test.sh ORN.EXE: file built-ins as a user of orn.exe meets them, in its batch mode: a copy carries its
# source's attributes, FileRead leaves the NULs of a disk file out of the line limit and loses no byte of a pipe, a
# move does not replace a read-only target, a name too long for the installer is refused rather than crashing
# the process, and so is a current directory too long for the system's buffer, which made the process hang as it ended.
set -euo pipefail
source "$(dirname "$0")/../../../scripts/common.sh"
source "$(dirname "$0")/../../support/checks.sh"
orn_exe=$1
unset DISPLAY

start_test_prefix test

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# run NAME EXPECTED: runs NAME.qxt, whose output (with standard error, where a crash would be told) and status must
# be EXPECTED.
run() {
  timeout 60 wine "$orn_exe" --batch "$1.qxt" </dev/null >out 2>&1 8>&- && status=0 || status=$?
  check "$1" "$2" "$(tr -d '\r' <out) (status $status)"
}

cat >attributes.qxt <<'EOF'
ErrorMode(@OFF)
DirMake("s|new|old")
names = "r|h|s|rsh"
For i = 1 To 4
    name = ItemExtract(i, names, "|")
    FilePut("s\" : name, name)
    FileAttrSet("s\" : name, StrUpper(name))
    FilePut("old\" : name, "old")
Next
#DefineFunction Attributes(folder)
    Return FileAttrGet(folder : "\r") : FileAttrGet(folder : "\h") : FileAttrGet(folder : "\s") : FileAttrGet(folder : "\rsh")
#EndFunction
Echo(FileCopy("s\*.*", "new\", 0) : " " : Attributes("new"))
Echo(FileCopy("s\*.*", "old\", 0) : " " : Attributes("old") : " " : FileGet("old\rsh"))
Echo(FileCopyAttr("s\rsh", "rsh.h", 0, "hH") : " " : FileAttrGet("rsh.h"))
EOF
run attributes "1 RA---A-H-AS-RASH
1 RA---A-H-AS-RASH rsh
1 RASH (status 0)"

# A log padded with NULs after a crash, and short lines with NULs inside them.
{
  printf 'first\r\nstart'
  head -c 40000 /dev/zero
  printf 'end\r\nthird\r\n'
} >padded.log
printf 'ab\0\0c\0\n' >short.log
cat >reads.qxt <<'EOF'
ErrorMode(@OFF)
#DefineFunction Lines(name, buffer, most)
    IntControl(65, buffer, 0, 0, 0)
    stream = FileOpen(name, "READ")
    text = ""
    For i = 1 To most
        line = FileRead(stream)
        error = LastError()
        If error Then line = error
        If line == "*EOF*" Then Break
        text = text : "[" : line : "]"
    Next
    FileClose(stream)
    Return text
#EndFunction
Echo(Lines("padded.log", -2, 9) : Lines("short.log", 4, 9) : Lines("Z:\dev\zero", -2, 1))
EOF
run reads "[first][startend][third][abc][1591] (status 0)"

# A pipe cannot go back: the bytes read in looking for a mark of UTF-16 are the start of its first line. The test
# holds the pipe open for writing, so that it never ends, and the script reads the two lines there.
mkfifo fifo
exec 3<>fifo
printf 'ab\r\nxyz\0b\r\n' >&3
cat >fifo.qxt <<'EOF'
stream = FileOpen("fifo", "READ")
Echo(FileRead(stream) : " " : FileRead(stream))
EOF
run fifo "ab xyzb (status 0)"
exec 3>&-

cat >moves.qxt <<'EOF'
ErrorMode(@OFF)
FilePut("a.txt", "source")
FilePut("r.txt", "read-only target")
FileAttrSet("r.txt", "R")
moved = FileMove("a.txt", "r.txt", 0)
Echo(moved : " " : LastError() : " " : FileGet("a.txt") : " / " : FileGet("r.txt") : " " : FileAttrGet("r.txt"))
EOF
run moves "0 1003 source / read-only target RA-- (status 0)"

cat >install.qxt <<'EOF'
ErrorMode(@OFF)
FilePut("f2.txt", "")
For length = 255 To 261
    installed = InstallFile("f2.txt", StrFill("n", length), ".", 0, 0)
    If length == 255 || length == 261 Then Echo(length : " " : installed : " " : LastError())
Next
EOF
run install "255 0 1512
261 0 1512 (status 0)"

# The start folder's full name and the new one's make 258 and 259 characters. Wine took any length, writing over the
# memory after its buffer, and a run that had gone 800 characters deep hung as it ended.
mkdir -p "deep/$(printf 'ffffffffff/%.0s' {1..72})"
cat >current.qxt <<'EOF'
ErrorMode(@OFF)
start = DirGet()
For length = 258 To 259
    name = StrFill("d", length - StrLen(start))
    DirMake(name)
    changed = DirChange(name)
    Echo(length : " " : changed : " " : LastError() : " " : (DirGet() == start : name : "\"))
    DirChange(start)
Next
DirChange("deep")
For i = 1 To 3
    entered = DirChange(StrFill("ffffffffff\", 263))
    Echo(entered : " " : LastError())
Next
DirChange(start)
Echo(DirGet() == start)
EOF
run current "258 1 0 1
259 0 1031 0
0 1031
0 1031
0 1031
1 (status 0)"

exit $((failures > 0))
