#include "core/values/variables.h"

#include "core/diagnostics/error_info.h"
#include "core/diagnostics/message_texts.h"
#include "core/diagnostics/settings_store.h"
#include "core/values/arrays.h"
#include "core/values/conversion.h"

namespace {

std::string NormalizedName(std::string_view name) {
  // The excess of a long name is added onto all but its first characters, so that such names usually stay distinct.
  constexpr size_t kKeptStart = 5;
  std::string stored(name.substr(0, ORN_MAX_NAME_LENGTH));
  for (char& c : stored) c = LowerCase(c);
  for (size_t i = 0; i + ORN_MAX_NAME_LENGTH < name.size(); ++i) {
    stored[kKeptStart + i % (ORN_MAX_NAME_LENGTH - kKeptStart)] += name[i + ORN_MAX_NAME_LENGTH];
  }
  return stored;
}

[[gnu::noinline]] void ReportUninitialized(BDS& bds, const std::string& name) {
  SettingsIniWrite("Error Reporting", "3052", name.c_str());
  AddErrorInfo(bds, MessageText(Message::UninitializedNameLabel) + "\n\n    " + name);
}

bool IsPendingAssignmentTarget(const BDS& bds, const Origin& variable) {
  for (const RunContext* context = &bds; context; context = context->caller) {
    if (context->pendingTarget == variable) return true;
  }
  return false;
}

std::optional<std::string> ArrayElementText(BDS& bds, const ArrayBlock& array, std::string_view subscripts) {
  const ValueCell* cell = CellByText(array, subscripts);
  if (!cell) return std::nullopt;
  if (!(cell->flags & (ORN_STRING | ORN_UNICODE | ORN_INT | ORN_FLOAT))) return "";
  return CellText(bds, *cell);
}

}  // namespace

Symbol StoredName(BDS& bds, std::string_view name) { return bds.symbols.Intern(NormalizedName(name)); }

VariableRecord* FindVariable(BDS& bds, std::string_view name) {
  return bds.Variables().Find(bds.symbols.Find(NormalizedName(name)));
}

VariableRecord* RequireVariable(BDS& bds, Symbol name, Report report) {
  VariableRecord* variable = bds.Variables().Find(name);
  if (!variable) return Fail(bds, Message::UndefinedVariable);
  if (HasValue(variable->cell)) return variable;
  if (report == Report::Yes && !bds.structures.IsSkipping()) ReportUninitialized(bds, bds.symbols.Name(name));
  return Fail(bds, Message::UninitializedVariable);
}

ValueCell* Resolve(BDS& bds, const Origin& origin) {
  VariableRecord* variable = bds.levels.At(origin.level).Find(origin.name);
  if (!variable) return nullptr;
  if (origin.element == Origin::kWholeVariable) return &variable->cell;
  if (!Is(variable->cell, ORN_ARRAY)) return nullptr;
  const auto cells = Cells(ArrayOf(variable->cell));
  return origin.element < cells.size() ? &cells[origin.element] : nullptr;
}

bool AssignVariable(BDS& bds, const Origin& variable, Value&& value) {
  VariableRecord* record = bds.levels.At(variable.level).Declare(bds, variable.name);
  if (!record) return false;
  record->marks = 0;
  StoreValue(bds, record->cell, std::move(value));
  return true;
}

bool DropVariable(BDS& bds, int level, VariableRecord& variable) {
  VariableTable& table = bds.levels.At(level);
  if (IsPendingAssignmentTarget(bds, {table.NameOf(variable), level})) return false;
  table.Drop(bds, variable);
  return true;
}

int DropVariables(BDS& bds, std::string_view prefix) {
  int count = 0;
  // Slot 0 is reserved. Dropping shrinks the table, and can run script code.
  for (size_t slot = 1; slot < bds.Variables().Records().size(); ++slot) {
    VariableRecord& variable = bds.Variables().Records()[slot];
    if (variable.cell.flags == ORN_UNDEFINED || !StartsWithNoCase(variable.name, prefix)) continue;
    count += DropVariable(bds, bds.levels.CurrentNumber(), variable);
  }
  return count;
}

std::optional<std::string> GetVariableText(BDS& bds, std::string_view reference) {
  const Restorer pending(bds.error, Message::None);
  const size_t bracket = FindFirstOf(reference, "[");
  const VariableRecord* variable = FindVariable(bds, reference.substr(0, bracket));
  if (!variable) return std::nullopt;
  if (!Is(variable->cell, ORN_ARRAY)) return CellText(bds, variable->cell);
  if (bracket == reference.npos) return "<array>";
  const std::string_view subscripts = reference.substr(bracket + 1);
  return ArrayElementText(bds, ArrayOf(variable->cell), subscripts.substr(0, subscripts.find(']')));
}

ValueCell* ArrayElementByText(BDS& bds, std::string_view name, std::string_view subscripts) {
  VariableRecord* variable = FindVariable(bds, name);
  if (!variable) return nullptr;
  if (subscripts.empty()) return &variable->cell;
  return Is(variable->cell, ORN_ARRAY) ? CellByText(ArrayOf(variable->cell), subscripts) : nullptr;
}
