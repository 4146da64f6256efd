// Creating a process as the caller, under the token that a host or extender has installed, or with a user's password.
#pragma once

#include <string>

#include "base/text.h"
#include "core/bds.h"

enum RunAsFlag : uint32_t { kRunOnUserDesktop = 1, kProfileLoaded = 2 };

// Makes every launch run under the token, which the engine then owns, and returns the one before. Null removes and
// closes the installed token, and goes back to the window station of the time when it was installed.
HANDLE SetRunAsToken(BDS& bds, HANDLE token, uint32_t flags);

// Views of a script's arguments, so that the password is never copied.
struct Credentials {
  CText<wchar_t> user, domain, password;
  DWORD logonFlags;
};

struct ProcessRequest {
  std::wstring commandLine;
  CText<wchar_t> directory;  // empty for the current one
  int showCommand = SW_SHOWNORMAL;
  const Credentials* credentials = nullptr;
};

// A failure leaves its reason in the thread's last error, and the error word alone.
bool LaunchProcess(BDS& bds, const ProcessRequest& request, PROCESS_INFORMATION& started);
