// Activating the windows that scripts name. ForceForegroundWindow is declared in core/hooks.h.
#pragma once

#include "core/language/call.h"

// Restores a minimised window, and brings forward the popup that disables a disabled one. Script code can run
// meanwhile.
void ActivateWindow(BDS& bds, HWND window);

// Tells a child, as if it were a document window, that it is the active one.
void ActivateChildWindow(HWND child);

// The built-ins, for those that begin with their work. They take the names from the first arguments.
void WinActivate(Call& call);
void WinActiveChild(Call& call);
