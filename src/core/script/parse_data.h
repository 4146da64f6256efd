#pragma once

#include <string_view>

#include "core/bds.h"

// Splits a text into words, which become the variables param1 to paramN with their count in param0, and removes the
// words of the time before. Returns the count.
int ParseData(BDS& bds, std::string_view text);
int ParseData(BDS& bds, std::wstring_view text);
