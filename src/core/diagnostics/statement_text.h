// How the trace and the debugger describe the last statement.
#pragma once

#include <optional>
#include <string>

#include "core/bds.h"

// The names of a value's types, joined by "/".
std::string TypeFlagsText(const ValueCell& value);

// What the statement did, with its value where that matters. The trace also names the value's type.
enum class ValueTypes { Hidden, Shown };
std::string StatementText(BDS& bds, ValueTypes types);

// Whether the error has ended the run, or was dealt with.
enum class Fate { Suppressed, Terminal };

struct ErrorReport {
  std::string headline;  // with the number
  std::string text;
};
// Nothing when the statement had no error.
std::optional<ErrorReport> StatementError(const BDS& bds, Fate fate);

// What stands in place of the next line when there is none.
std::string EndOfJobLine();
