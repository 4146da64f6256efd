// Variables by name. Unless an Origin says otherwise, they are those of the current level. A pointer to a record or a
// cell is good only until script code runs again.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/bds.h"

// The name under which a variable is stored: lower case, and folded into 30 characters when it is longer.
Symbol StoredName(BDS& bds, std::string_view name);

inline Origin VariableHere(const BDS& bds, Symbol name) { return {name, bds.levels.CurrentNumber()}; }

// Null, without an error, for a name that is not in use. The variable may have no value yet.
VariableRecord* FindVariable(BDS& bds, std::string_view name);

// The variable when it has a value; else null with the error word set. Reporting also records the name for the user.
enum class Report { No, Yes };
VariableRecord* RequireVariable(BDS& bds, Symbol name, Report report = Report::No);

// The cell that an origin names now; null when it is gone.
ValueCell* Resolve(BDS& bds, const Origin& origin);

// Creates or overwrites a variable. False, with the error word set, when the table is full.
bool AssignVariable(BDS& bds, const Origin& variable, Value&& value);

inline bool AssignVariable(BDS& bds, std::string_view name, Value&& value) {
  return AssignVariable(bds, VariableHere(bds, StoredName(bds, name)), std::move(value));
}

// The same with an integer, a float or a text.
template <class T>
bool SetVariable(BDS& bds, std::string_view name, const T& content) {
  return AssignVariable(bds, name, MakeValue(bds, content));
}

// Removes a variable, unless a statement in progress is assigning to it. True when it was removed.
bool DropVariable(BDS& bds, int level, VariableRecord& variable);
// The same for all whose names begin so, in any case. Returns how many were removed.
int DropVariables(BDS& bds, std::string_view prefix);

// The 8-bit text of "name" or "name[1, 2]"; nothing when it has none. Sets no error.
std::optional<std::string> GetVariableText(BDS& bds, std::string_view reference);

// The element that the subscript text names or, when that is empty, the variable's own cell; null when there is none.
ValueCell* ArrayElementByText(BDS& bds, std::string_view name, std::string_view subscripts);
