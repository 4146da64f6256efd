// What a user who has just been logged on needs before a program can run in that name. Failed calls are recorded in
// the additional error text; the error word is left alone.
#pragma once

#include "core/diagnostics/error_info.h"

// Loads the user's part of the registry under HKEY_USERS, where it stays.
bool LoadUserProfileHive(BDS& bds, HANDLE token);

// Opens the interactive window station and its desktop to the token's logon session, for good.
bool GrantWinstaAccess(BDS& bds, HANDLE token);
