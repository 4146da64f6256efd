// The engine's tables, written into the trace file. The caller decides whether the trace mode allows it.
#pragma once

#include <string_view>

#include "core/bds.h"

void DumpFunctionTable(BDS& bds);
void DumpVariableTable(BDS& bds);
void DumpStructureStack(BDS& bds);
void DumpSettingsFile(BDS& bds);
// `rest` is the line from the name that is being looked up.
void DumpKeywordLookup(BDS& bds, std::string_view rest);
// One report of statistics.h or, for an empty request, all the usual counters.
void DumpInternalInfo(BDS& bds, std::string_view request, int parameter);
