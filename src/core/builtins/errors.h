#pragma once

#include <string_view>

#include "core/bds.h"

// Raises a script's own error: severity -1, -2 or -3, and a number from 7000 to 7999.
void CmdErrorEvent(BDS& bds, int severity, int number, std::string_view text);
