#pragma once

#include <windows.h>

// The version that Windows admits to: 6.2 at most, unless the host program's manifest names a later one.
inline OSVERSIONINFOEXA WindowsVersion() {
  OSVERSIONINFOEXA version{.dwOSVersionInfoSize = sizeof version};
  GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&version));
  return version;
}
