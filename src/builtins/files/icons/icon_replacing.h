#pragma once

#include <string>

#include "core/bds.h"

// The flag that takes the entries which got no new image out of the group.
constexpr int kDropUnreplacedIcons = 1;

// Overwrites the images of an icon group, or one icon of a 16-bit program, with those of an icon file that have the
// same size, and answers how many. A failure gives 0, sets the error word and leaves the program as it was.
int IconReplace(BDS& bds, const std::wstring& program, const std::wstring& iconFile, int number, int flags);
