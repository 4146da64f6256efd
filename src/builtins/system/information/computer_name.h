#pragma once

#include <optional>
#include <string>

// The NetBIOS name.
std::optional<std::wstring> ComputerName();
