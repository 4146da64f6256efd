Option Explicit
Dim i
For i = 1 To 20000
    WScript.Echo "line number " & i
Next
