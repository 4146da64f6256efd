// Waiting for windows to appear, to close and to be ready for input. The exit request ends each wait with 0.
#include "builtins/system/int_control/int_control.h"
#include "builtins/system/windows/window_names.h"
#include "builtins/system/windows/window_program.h"
#include "core/script/pump.h"

namespace {

constexpr int kNoLimit = -1;
constexpr int kLongestTimeout = 86400;
constexpr int kChecksPerSecond = 4;
constexpr DWORD kPauseBetweenChecks = 1000 / kChecksPerSecond;
constexpr DWORD kPauseBeforeCloseWait = 1500;

int64_t ChecksWithin(int seconds) {
  return seconds == kNoLimit ? INT64_MAX : std::clamp(seconds, 0, kLongestTimeout) * kChecksPerSecond;
}

// False on the exit request.
bool Pause(BDS& bds, DWORD milliseconds) {
  PumpMessages(bds);
  TimedMessageWait(bds, milliseconds);
  return !bds.run.exitRequested;
}

bool WaitUntilFound(BDS& bds, int seconds, const std::function<HWND()>& find) {
  for (int64_t check = 1; !find(); ++check) {
    if (!Pause(bds, kPauseBetweenChecks) || check >= ChecksWithin(seconds)) return false;
  }
  TimedMessageWait(bds, bds.settings.windowWaitDelay);
  return true;
}

void WinWaitExist(Call& call) {
  const auto name = call.Text<wchar_t>(1);
  call.Return(name.empty() || WaitUntilFound(call.bds, call.Int(2), [&] { return FindWindowByName(call.bds, name); }));
}

void WinWaitChild(Call& call) {
  call.Return(WaitUntilFound(call.bds, call.Int(3), [&] {
    return FindChildWindow(call.bds, FindWindowByName(call.bds, call.Text<wchar_t>(1)), call.Text<wchar_t>(2));
  }));
}

// The answer tells whether the window was ever seen, not whether it has closed.
void WinWaitClose(Call& call) {
  BDS& bds = call.bds;
  const int64_t checks = ChecksWithin(call.Int(2, kNoLimit));
  if (!Pause(bds, kPauseBeforeCloseWait)) return;

  bool seen = false;
  for (int64_t check = 1;; ++check) {
    const bool open = FindTopLevelWindow(bds, call.Text<wchar_t>(1));
    if (!Pause(bds, kPauseBetweenChecks)) return;
    seen |= open;
    if (!open || check > checks) break;
  }
  if (seen) TimedMessageWait(bds, bds.settings.windowWaitDelay);
  call.Return(seen);
}

void WinWaitReady(Call& call) {
  const HWND window = RequireWindow(call, 1, Message::IntControlWindowNotFound, Search::OnePass);
  if (window) call.Return(WaitWindowProcessIdle(call.bds, window, call.Int(2)));
}

const PostingBuiltinGroup kWindowWaitBuiltins = {
    {Keyword::WinWaitChild, WinWaitChild},
    {Keyword::WinWaitClose, WinWaitClose},
    {Keyword::WinWaitExist, WinWaitExist},
    {Keyword::WinWaitReady, WinWaitReady},
};

void RequestWaitReady(IntControlCall& request) {
  const HWND window = RequireWindow(request.call, 2, Message::IntControlWindowNotFound, Search::OnePass);
  if (window) request.Answer(WaitWindowProcessIdle(request.bds, window, request.Int(2)));
}

const IntControlGroup kWindowWaitRequests = {{36, RequestWaitReady}};

}  // namespace
