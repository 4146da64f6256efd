// File attributes as scripts write them: R, A, S and H for read-only, archive, system and hidden.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

// The four letters, with a dash for each attribute that is not set.
std::string AttributeLetters(DWORD attributes);

// A capital letter sets its attribute and a small one clears it. Other characters are ignored.
DWORD ApplyAttributeLetters(DWORD attributes, std::wstring_view letters);
