// The version resource of a program or library.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// One value of the resource: a string such as "CompanyName", or a fixed field such as "#FileVersion" (four numbers
// joined by commas). Without a language the usual ones are tried; with neither language nor key the answer lists the
// languages. It is "NONE" for a file without the resource, empty for an unknown key, and nothing when LocateFile does
// not find the file.
std::optional<std::wstring> FileVerInfo(std::wstring_view name, std::wstring_view language, std::wstring_view key);
