// For the statistics report: the interface pointers in the current level's variables and their arrays.
#include "core/diagnostics/statistics.h"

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

int DebugCountComVariables(BDS& bds, int) { return static_cast<int>(ComValues(bds).size()); }

std::vector<std::string> DebugListComVariables(BDS& bds) {
  std::vector<std::string> list;
  for (const ValueCell* value : ComValues(bds)) {
    const int number = IsObjectValue(*value) ? value->integer : *InterfaceNumber(*value);
    if (number != 0) list.push_back(IntToText(number));
  }
  return list;
}

// `number` is what an object shows as text.
int DebugCountComReferences(BDS& bds, int number) {
  const auto refers = [number](const ValueCell* value) { return InterfaceNumber(*value) == number; };
  return number == 0 ? 0 : static_cast<int>(std::ranges::count_if(ComValues(bds), refers));
}

const StatisticsGroup kComStatistics = {
    {Statistic::ComObjects, DebugCountComVariables},
    {Statistic::ComObjectList, DebugListComVariables},
    {Statistic::ComReferences, DebugCountComReferences},
};

}  // namespace
