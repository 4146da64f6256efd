#pragma once

#include <string>
#include <string_view>

#include "core/bds.h"

// Shows an error with its place, and with More Error Info, Traceback and the support page on offer. True when the
// user could choose to go on, and did.
enum class Choice { StopOnly, ContinueOrExit };
bool RunErrorDialog(BDS& bds, std::string_view message, std::string_view context, Choice choice);

// What the dialog would show besides the message and the line, for the log: "File: ", "Line: ", "Function: " and
// "More Error Information: " lines, each ended by CR LF, the last two only when there is something to say and the
// additional text made one line.
std::string ErrorPlaceLines(const BDS& bds);

ORN_API INT_PTR CALLBACK ErrorMsgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
