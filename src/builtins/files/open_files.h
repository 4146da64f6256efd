// The files that a script has open. They stay open from run to run, until the instance ends.
#pragma once

#include "core/bds.h"

// Whether the number, which is also the system's handle, is one that FileOpen gave and FileClose has not taken back.
bool IsOpenFile(BDS& bds, int64_t handle);
int CountOpenFiles(BDS& bds);
