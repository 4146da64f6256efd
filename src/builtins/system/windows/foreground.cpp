// Windows hands the foreground only to the process that has it. These are the ways round that.
#include "builtins/system/windows/foreground.h"

#include "builtins/system/input/held_input.h"
#include "builtins/system/input/key_states.h"
#include "builtins/system/int_control/int_control.h"
#include "builtins/system/windows/geometry.h"
#include "builtins/system/windows/window_commands.h"
#include "builtins/system/windows/window_names.h"
#include "core/diagnostics/modal.h"
#include "core/hooks.h"
#include "core/script/pump.h"

namespace {

enum Method { kOff = -2, kPlain = 0, kClickCorner, kMinimizeAndSwitch, kLiftLock, kAttachInput, kDummyDialog };

constexpr UINT_PTR kDummyTimer = 4;
constexpr DWORD kShortPause = 25;
constexpr DWORD kSettlePause = 50;

bool BringForward(BDS& bds, HWND window, int method);

void ClickLowerLeftCorner(HWND window) {
  const RECT frame = WindowFrame(window);
  const POINT cursor = CursorPosition();
  SetCursorPos(frame.left + 1, frame.bottom - 1);
  ClickButtons(MOUSEEVENTF_LEFTDOWN);
  Sleep(0);
  SetCursorPos(cursor.x, cursor.y);
}

bool ByClickingCorner(BDS& bds, HWND window) {
  const bool wasTopmost = IsTopmost(window);
  ShowWindow(window, SW_SHOW);
  SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
  if (!wasTopmost) SetTopmost(window, true);
  SwitchToThisWindow(window, TRUE);
  if (IsUsable(window) && !IsIconic(window)) ClickLowerLeftCorner(window);
  if (!wasTopmost) SetTopmost(window, false);
  PumpMessages(bds);
  return true;
}

bool ByLiftingLock(HWND window) {
  const auto setTimeout = [](DWORD timeout) {
    return SystemParametersInfoW(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, ULongToPtr(timeout), 0);
  };
  DWORD timeout = 0;
  const bool lifted =
      SystemParametersInfoW(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &timeout, 0) && timeout != 0 && setTimeout(0);
  const bool done = SetForegroundWindow(window);
  if (lifted) setTimeout(timeout);
  return done;
}

// AttachThreadInput resets the threads' picture of the keyboard, after which Caps Lock would seem to be off.
bool JoinInput(DWORD thread, bool attach) {
  constexpr uint8_t kLockKeys[] = {VK_CAPITAL, VK_NUMLOCK, VK_SCROLL};
  std::array<bool, std::size(kLockKeys)> wasOn;
  std::ranges::transform(kLockKeys, wasOn.begin(), IsToggledOn);
  if (!AttachThreadInput(GetCurrentThreadId(), thread, attach)) return false;

  BYTE keys[256];
  if (GetKeyboardState(keys)) {
    for (size_t i = 0; i < wasOn.size(); ++i) keys[kLockKeys[i]] |= wasOn[i];
    SetKeyboardState(keys);
  }
  return true;
}

bool ByAttachingInput(HWND window, HWND foreground) {
  const DWORD thread = GetWindowThreadProcessId(foreground, nullptr);
  const bool attached = thread != 0 && JoinInput(thread, true);
  const bool done = SetForegroundWindow(window);
  if (attached) JoinInput(thread, false);
  return done;
}

// A dialog of one dot that lives for one timer tick, and wins this thread the foreground.
INT_PTR CALLBACK ForegroundDummyDlgProc(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_TIMER) {
    KillTimer(dialog, kDummyTimer);
    EndDialog(dialog, 1);
    return TRUE;
  }
  if (message != WM_INITDIALOG) return FALSE;

  BDS& bds = *reinterpret_cast<BDS*>(lParam);
  if (!SetTimer(dialog, kDummyTimer, 0, nullptr)) EndDialog(dialog, 1);
  // Its own activation must not open another one.
  const int method = std::min<int>(bds.settings.dialogActivationMethod, kAttachInput);
  if (method > kPlain) CatchOutOfMemory(bds, [&] { BringForward(bds, dialog, method); });
  return TRUE;
}

bool BringForward(BDS& bds, HWND window, int method) {
  const HWND foreground = GetForegroundWindow();
  switch (method) {
    case kClickCorner:
      return ByClickingCorner(bds, window);
    case kMinimizeAndSwitch:
      ShowWindow(window, SW_MINIMIZE);
      SwitchToThisWindow(window, TRUE);
      return true;
    case kLiftLock:
      return ByLiftingLock(window);
    case kDummyDialog:
      if (window != foreground) ModalDialogBox(L"DUMMY", bds.host.window, ForegroundDummyDlgProc, &bds);
      [[fallthrough]];
    case kAttachInput:
      return ByAttachingInput(window, foreground);
    default:
      return method >= kPlain && SetForegroundWindow(window);
  }
}

void Insist(BDS& bds, HWND window) {
  if (bds.settings.windowActivationMethod != kPlain) ForceForegroundWindow(bds, window, Activation::ScriptWindow);
}

bool DescendsFrom(HWND window, HWND ancestor) {
  while (window && window != ancestor) window = GetParent(window);
  return window != nullptr;
}

void ActivatePopupOf(BDS& bds, HWND owner) {
  for (const HWND popup : TopLevelWindows()) {
    if (!IsUsable(popup) || !DescendsFrom(popup, owner)) continue;
    SetForegroundWindow(owner);
    TimedMessageWait(bds, kShortPause);
    SetForegroundWindow(GetTopWindow(popup));
    TimedMessageWait(bds, kSettlePause);
    return Insist(bds, popup);
  }
}

void SetWindowMethod(IntControlCall& request) {
  request.Exchange(request.bds.settings.windowActivationMethod, kPlain, kDummyDialog);
}

void SetDialogMethod(IntControlCall& request) {
  int& method = request.bds.settings.dialogActivationMethod;
  request.Exchange(method, kPlain, kDummyDialog);
  if (request.Int(1) == kOff) method = kOff;
}

const PostingBuiltinGroup kActivationBuiltins = {
    {Keyword::WinActivate, WinActivate},
    {Keyword::WinActivChild, WinActiveChild},
    {Keyword::WinActiveChild, WinActiveChild},
};

const IntControlGroup kActivationRequests = {{61, SetWindowMethod}, {62, SetDialogMethod}};

}  // namespace

bool ForceForegroundWindow(BDS& bds, HWND window, Activation which) {
  const Settings& settings = bds.settings;
  return BringForward(
      bds, window,
      which == Activation::EngineDialog ? settings.dialogActivationMethod : settings.windowActivationMethod);
}

void ActivateWindow(BDS& bds, HWND window) {
  if (!IsWindowEnabled(window)) return ActivatePopupOf(bds, window);
  SetForegroundWindow(window);
  // A null window would take the focus away, and keys would then arrive as if Alt were held.
  if (const HWND child = GetTopWindow(window)) SetFocus(child);
  TimedMessageWait(bds, kSettlePause);
  if (IsIconic(window)) {
    PostCommand(bds, window, WM_SYSCOMMAND, SC_RESTORE);
  } else {
    Insist(bds, window);
  }
}

void ActivateChildWindow(HWND child) {
  SendMessageW(child, WM_CHILDACTIVATE, 0, 0);
  if (const HWND parent = GetParent(child)) SendMessageW(parent, WM_MDIRESTORE, reinterpret_cast<WPARAM>(child), 0);
  SendMessageW(child, WM_CHILDACTIVATE, 0, 0);
}

void WinActivate(Call& call) {
  const HWND window = RequireWindow(call, 1, Message::WinActivateWindowNotFound);
  if (!window) return;
  ActivateWindow(call.bds, window);
  call.Return(1);
}

void WinActiveChild(Call& call) {
  const HWND parent = RequireWindow(call, 1, Message::WinActivateWindowNotFound);
  const HWND child = parent ? RequireChildWindow(call, parent, 2, Message::ActivateChildNotFound) : nullptr;
  if (!child || !IsWindowEnabled(child)) return;
  ActivateWindow(call.bds, parent);
  ActivateChildWindow(child);
  call.Return(1);
}
