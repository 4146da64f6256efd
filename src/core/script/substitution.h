#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/bds.h"

constexpr size_t kMaxSubstitutedLength = 2049;

// The line with every %name% replaced by its text and, when the include options say so, an #include line turned into
// a Call. Nothing, with the error word set, when the line is malformed or becomes too long.
std::optional<std::string> SubstitutePercentVars(BDS& bds, std::string_view line);
