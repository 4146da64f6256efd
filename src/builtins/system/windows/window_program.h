// The program behind a window.
#pragma once

#include <string>

#include "core/bds.h"

// What GetWindowExeName gives for the process that runs 16-bit programs.
constexpr std::wstring_view k16BitProgramName = L"(16-bit application)";

// The full path for the host's main window, the name without ".exe" for any other, and nothing when it is not known.
std::wstring GetWindowExeName(BDS& bds, HWND window);

bool IsConsoleWindow(HWND window);

// Pumps until the window's process waits for input. False at the timeout, on the exit request, and for a process that
// cannot be waited for.
bool WaitWindowProcessIdle(BDS& bds, HWND window, DWORD milliseconds = INFINITE);
