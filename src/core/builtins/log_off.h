// Ending the user's Windows session, and the privileges that such operations need.
#pragma once

#include "core/bds.h"

// Asks for a log-off, restart or shut-down with the flags of ExitWindowsEx. When Windows accepts, the run ends quietly
// after the current statement.
bool RequestLogOff(BDS& bds, UINT flags);

// Enables a privilege for the user that the script runs as. A failure is recorded in the additional error text.
bool EnablePrivilege(BDS& bds, const char* privilege);
