// The functions and subroutines that scripts define. A function is named by its index in bds.functions.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "core/bds.h"

constexpr size_t kMaxFunctions = 512;

std::optional<int> FindUdf(const BDS& bds, std::string_view name);
// Only for a name that begins with a letter, and a function with exactly so many parameters.
std::optional<int> FindCallback(const BDS& bds, std::string_view name, size_t parameterCount);

inline const std::string& FunctionName(const BDS& bds, int index) {
  return bds.symbols.Name(bds.functions[index]->name);
}

void AddUdf(BDS& bds, std::unique_ptr<UdfRecord> record);
// No function may be running. Returns how many there were.
int RemoveAllUdfs(BDS& bds);

// Calls a function; the arguments are moved into its parameters, and missing ones are 0. It may be called in the middle
// of any statement, whose state it keeps. `afterBody` runs while the parameters can still be read as variables.
// False when the error word is set: an error inside the function has been shown and is ReportedInFunction.
bool InvokeUdf(BDS& bds, int index, std::span<Value> arguments, Value& result, CallKind kind = CallKind::Script,
               const std::function<void()>& afterBody = {});
