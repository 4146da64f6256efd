// OLE is started for an instance when a script first needs it, and stopped at teardown.
#pragma once

#include "core/bds.h"

// False, with the error word set, when OLE cannot be started on this thread.
bool RequireOle(BDS& bds);
void ComTerminate(BDS& bds);
