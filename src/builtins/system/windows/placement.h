// The places of windows, in thousandths of the primary screen.
#pragma once

#include <string>

#include "core/bds.h"

// What WinPosition gives: "left,top,right,bottom".
std::string WindowPositionText(HWND window);

// What WinPlace does. The right and bottom edges may be @NORESIZE, and the bottom edge @ABOVEICONS. Script code can run
// meanwhile.
void PlaceWindow(BDS& bds, HWND window, const RECT& edges);
