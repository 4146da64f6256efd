#include "automation/statistics.h"

#include "automation/objects.h"
#include "base/number_text.h"
#include "core/values/arrays.h"

namespace {

std::vector<const ValueCell*> ComValues(BDS& bds) {
  std::vector<const ValueCell*> values;
  for (VariableRecord& variable : bds.Variables().Records()) {
    const auto cells = Is(variable.cell, ORN_ARRAY) ? Cells(ArrayOf(variable.cell)) : std::span(&variable.cell, 1);
    for (const ValueCell& cell : cells) {
      if (InterfaceNumber(cell)) values.push_back(&cell);
    }
  }
  return values;
}

}  // namespace

int DebugCountComVariables(BDS& bds) { return static_cast<int>(ComValues(bds).size()); }

std::string DebugListComVariables(BDS& bds, bool asLines) {
  std::string list;
  for (const ValueCell* value : ComValues(bds)) {
    const int number = IsObjectValue(*value) ? value->integer : *InterfaceNumber(*value);
    if (number == 0) continue;
    if (!list.empty()) list += asLines ? "\r\n" : "\t";
    list += IntToText(number);
  }
  return list;
}

int DebugCountComReferences(BDS& bds, int number) {
  const auto refers = [number](const ValueCell* value) { return InterfaceNumber(*value) == number; };
  return number == 0 ? 0 : static_cast<int>(std::ranges::count_if(ComValues(bds), refers));
}
