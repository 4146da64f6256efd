// The structure stack as a listing: open loops and blocks, GoSubs, functions and called files, the outermost first.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/bds.h"

// Display has columns of fixed width; Tabbed keeps whole texts, for scripts.
enum class StackForm { Display, Tabbed };

// Where a statement came from. Line 0 and no texts for a place without a script.
LineOrigin OriginOf(const BDS& bds, const ScriptPlace& place);

// One row in the display form.
std::string DisplayRow(std::string_view number, std::string_view type, std::string_view line, std::string_view text,
                       std::string_view file);

std::vector<std::string> StackRows(const BDS& bds, StackForm form);
// The rows with `lineEnd` between them.
std::string StructureStackToString(const BDS& bds, StackForm form, std::string_view lineEnd);
