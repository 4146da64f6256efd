#include "core/script/pump.h"

#include "core/script/notices.h"

namespace {

constexpr DWORD kPauseAfterMessage = 20;
// Ctrl+Break wakes no wait, so a long one is cut into slices.
constexpr DWORD kLongestSlice = 50;

void Dispatch(MSG& message) {
  const bool isControl = message.hwnd && (GetWindowLongW(message.hwnd, GWL_STYLE) & WS_TABSTOP);
  const HWND dialog = isControl ? GetParent(message.hwnd) : message.hwnd;
  if (IsWindow(dialog) && IsDialogMessageW(dialog, &message)) return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

void Pump(BDS& bds, DWORD pause) {
  const LastErrorKeeper keeper;
  if (!bds.run.pumpSuppressed) {
    bool polled = false;
    for (MSG message; !bds.run.exitRequested && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);) {
      Dispatch(message);
      PollBreakKey(bds);
      polled = true;
      Sleep(pause);
      // Timers come only when nothing else waits, and one that is faster than the pause would never let the pump end.
      if (message.message == WM_TIMER) break;
    }
    if (!polled) PollBreakKey(bds);
  }
  bds.run.mayHavePosted = false;
  bds.run.lastPumpTick = GetTickCount();
}

}  // namespace

void PumpMessages(BDS& bds) {
  Pump(bds, kPauseAfterMessage);
  if (!bds.run.fastPumping) Sleep(0);
}

void PumpMessagesNoDelay(BDS& bds) { Pump(bds, 0); }

void PumpRepeatedly(BDS& bds, int times) {
  for (int i = 0; i < times; ++i) PumpMessages(bds);
}

bool IsKeyHeld(int key) { return GetKeyState(key) < 0 || GetAsyncKeyState(key) < 0; }

void PollBreakKey(BDS& bds) {
  if (!(bds.settings.runControlBits & Settings::kIgnoreBreakKey) && IsKeyHeld(VK_CANCEL) && IsKeyHeld(VK_CONTROL)) {
    bds.run.exitRequested = bds.run.breakSeen = true;
  }
  SendPollNotice(bds);
}

WaitResult WaitPumping(BDS& bds, HANDLE object, DWORD milliseconds) {
  const DWORD start = GetTickCount();
  for (DWORD elapsed = 0; !bds.run.exitRequested;) {
    const DWORD slice = std::min(milliseconds - elapsed, kLongestSlice);
    // A message that will not be read would end every slice at once.
    const DWORD wakeMask = bds.run.pumpSuppressed ? 0 : QS_ALLINPUT;
    const DWORD woken = MsgWaitForMultipleObjects(object ? 1 : 0, &object, FALSE, slice, wakeMask);
    if (object && (woken == WAIT_OBJECT_0 || woken == WAIT_ABANDONED_0)) return WaitResult::Signalled;
    if (woken == WAIT_FAILED) break;
    if (woken == WAIT_TIMEOUT && slice == milliseconds - elapsed) return WaitResult::TimedOut;
    PumpMessages(bds);
    if (milliseconds != INFINITE) elapsed = GetTickCount() - start;
    if (elapsed >= milliseconds) return WaitResult::TimedOut;
  }
  return WaitResult::Interrupted;
}

void TimedMessageWait(BDS& bds, DWORD milliseconds) {
  if (milliseconds > 0) WaitPumping(bds, nullptr, milliseconds);
  Sleep(0);
}
