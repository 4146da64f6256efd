// Variable pointers: texts by which a script names a variable of any level. One is valid while that level lives.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/bds.h"

constexpr std::string_view kPointerPrefix = "#VAR$PTR#";

std::string MakeVarPointer(BDS& bds, const Origin& variable);

// The variable that the text names, which need not exist; nothing, with the error word set, for any other text.
std::optional<Origin> ParseVarPointer(BDS& bds, std::string_view text);

// Whether the text points to a variable that holds an array. Sets no error.
bool IsArrayPointer(BDS& bds, std::string_view text);

bool GetViaPointer(BDS& bds, Value& result, std::string_view text);
bool SetViaPointer(BDS& bds, std::string_view text, Value&& value);
