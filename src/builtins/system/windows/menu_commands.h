// Menu commands by name.
#pragma once

#include <windows.h>

#include <string_view>

constexpr int kNoMenuItem = -1;

// The id of the command whose captions, from the menu down, spell the name. Only letters and digits count, in any case,
// and the name ends at its first backslash.
int FindMenuItemByPath(std::wstring_view name, HMENU menu);
