#pragma once

// Scripts that touch much of the engine at once: functions, texts, arrays, item lists, buffers, files, the registry,
// COM, error handlers, and native callbacks that run script code. Each works in the current folder and ends with an
// Echo of its result.
inline constexpr const char* kBroadScripts[] = {
    R"(#DefineFunction Initials(name)
    words = Arrayize(name, " ")
    letters = ""
    For i = 0 To ArrInfo(words, 1) - 1
        letters = letters : StrUpper(StrSub(words[i], 1, 1))
    Next
    Return letters
#EndFunction
list = ItemInsert("b", -1, "a c", " ")
sorted = ItemSort(list, " ")
table = ArrDimension(3, 2)
table[1, 1] = StrFill("x", 300)
number = 0
Switch 2
    Case 1
        Break
    Case 2
        number = 1.5 * 4
        Break
EndSwitch
Echo(Initials("ada king lovelace") : sorted : StrLen(table[1, 1]) : number : StrReplace("a-b-c", "-", "+"))
)",
    R"(FilePut("data.txt", "one,two%@crlf%three")
lines = FileGet("data.txt")
handle = FileOpen("data.txt", "READ")
first = FileRead(handle)
FileClose(handle)
buffer = BinaryAlloc(64)
BinaryPokeStr(buffer, 0, "hello")
text = BinaryPeekStr(buffer, 0, 5)
BinaryFree(buffer)
DirMake("sub")
FileCopy("data.txt", "sub\copy.txt", @FALSE)
names = FileItemize("sub\*.txt")
key = RegCreateKey(@REGCURRENT, "Software\OrnBroadScript")
RegSetValue(key, "[value]", "stored")
stored = RegQueryValue(key, "[value]")
RegCloseKey(key)
RegDeleteKey(@REGCURRENT, "Software\OrnBroadScript")
Echo(first : text : names : stored : StrLen(lines))
)",
    R"(#DefineFunction Handler()
    Return 1
#EndFunction
words = ObjectCreate("Scripting.Dictionary")
words.Add("a", 1)
words.Add("b", "two")
count = words.Count
keys = words.Keys()
words = 0
ErrorMode(@OFF)
x = FileSize("missing.txt")
failed = LastError()
ErrorMode(@CANCEL)
when = TimeYmdHms()
later = TimeAdd(when, "0:0:1:0:0:0")
Echo(count : ArrInfo(keys, 1) : failed : StrLen(later))
)",
    R"(#DefineSubroutine Counted(window, tag)
    text = StrFill("x", 300) : Nested(0, 0)
    Return StrLen(text) == 0
#EndSubroutine
#DefineFunction Nested(n, cb)
    If cb == 0 Then Return 1
    If n > 0 Then Return Nested(n - 1, cb) + 1
    Return DllCall("user32.dll", long:"EnumWindows", callback:cb, long:0)
#EndFunction
counter = DllCallbackCreate("Counted", "long", "long long")
x = Nested(3, counter)
FilePut("inner.qxt", "Return param1 : 4 ")
y = Call("inner.qxt", "a")
DllCallbackDestroy(counter)
Echo(x : y)
)",
};
