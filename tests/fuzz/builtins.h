// The built-in functions that a case may call, read from the engine's keyword table, and those it must never call.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct BuiltinFunction {
  std::string name;       // lower case, as in the table
  std::string arguments;  // one letter for each argument, "|" before the optional ones
};

// Every function of the keyword table, in its order.
const std::vector<BuiltinFunction>& AllFunctions();
// Those that no case calls, and that each case disables in the engine, in the order of the table.
const std::vector<std::string>& DeniedFunctions();
bool IsDenied(std::string_view name);
// The functions that the boundary generator calls.
const std::vector<BuiltinFunction>& AllowedFunctions();

// IntControl is allowed, but only with these requests.
bool IsAllowedIntControl(int request);
const std::vector<int>& AllowedIntControls();
