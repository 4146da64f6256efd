#pragma once

#include <optional>
#include <string>
#include <string_view>

// The full path of a file with every part spelled as its directory has it; nothing when LocateFile does not find it.
std::optional<std::wstring> LongFileName(std::wstring_view name);
