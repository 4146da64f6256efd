// What typing shares with the choosing of menu commands.
#pragma once

#include "core/bds.h"

// Waits until the window's program wants input, unless IntControl 43 has turned that off or the program is of a kind
// that cannot tell.
void WaitForKeyTarget(BDS& bds, HWND window);
