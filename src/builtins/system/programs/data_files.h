// The launcher that hosts and extenders reach through DLLServices.
#pragma once

#include <string_view>

#include "core/bds.h"

// Starts a program, or a data file through the section [Extensions] of WIN.INI. The command is a file name and its
// arguments; with `addExe`, a name without an extension is a program. False for an empty command, and with the error
// word set for any other failure.
bool RunDataFile(BDS& bds, int showCommand, std::string_view command, bool addExe, bool wait);
