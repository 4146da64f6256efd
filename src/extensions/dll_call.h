// Libraries that scripts load and call directly.
#pragma once

#include "core/bds.h"

// Loads a library without Windows' own box for a missing file. A failure leaves its reason in the thread's last error.
UniqueModule LoadLibraryQuietly(CText<char> name);

constexpr bool IsLibraryMissing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_MOD_NOT_FOUND || error == ERROR_DLL_NOT_FOUND;
}

// Frees what DllLoad has loaded.
void FreeLoadedLibraries(BDS& bds);
