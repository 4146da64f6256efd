#pragma once

#include "base/clipboard.h"
#include "core/script/pump.h"

// Opens the clipboard for the host's main window. While another program holds it, this tries again for half a minute or
// until the exit request, and script code can run meanwhile.
inline ClipboardGuard OpenClipboardPatiently(BDS& bds) {
  constexpr int kAttempts = 30;
  constexpr DWORD kPause = 1000;
  return {bds.host.dialogOwner, kAttempts, [&] { return WaitPumping(bds, nullptr, kPause) == WaitResult::TimedOut; }};
}
