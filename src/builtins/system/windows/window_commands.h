// Commands that are posted to windows.
#pragma once

#include "core/bds.h"

// After a successful post, gives the receiver the time that IntControl 70 sets. Script code can run meanwhile.
bool PostCommand(BDS& bds, HWND window, UINT message, WPARAM wParam, LPARAM lParam = 0);

// What WinShow does.
void ShowWindowNormal(BDS& bds, HWND window);

bool IsTopmost(HWND window);
// `flags` are further flags of SetWindowPos.
bool SetTopmost(HWND window, bool topmost, UINT flags = 0);
