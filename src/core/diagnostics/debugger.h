// The single-step debugger that the Debug built-in switches on.
#pragma once

#include <string_view>

#include "core/bds.h"
#include "core/diagnostics/statement_text.h"

// Shows what the last statement did and waits before `nextLine`. False when the user ends the run.
bool DebugStep(BDS& bds, std::string_view nextLine, Fate fate = Fate::Suppressed);

// For when lines are about to run out of the debugger's sight.
void ForgetPreviousLine(BDS& bds);

ORN_API INT_PTR CALLBACK DebugProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
