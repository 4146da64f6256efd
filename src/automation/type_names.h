// The names by which scripts speak of variant types. GetVarTypeName, in core/hooks.h, goes the other way.
#pragma once

#include <windows.h>

#include <optional>
#include <string_view>

// One name, or ARRAY and another joined by "|", in any case and with or without "VT_".
std::optional<VARTYPE> ParseVarTypeName(std::string_view text);
