// The names by which scripts speak of variant types.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

// One name, or ARRAY and another joined by "|", in any case and with or without "VT_".
std::optional<VARTYPE> ParseVarTypeName(std::string_view text);

// The type's name without "VT_"; an array or a reference as two names joined by "|".
std::string GetVarTypeName(VARTYPE type);
