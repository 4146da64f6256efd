// Closing, hiding, showing and retitling windows. Other windows are asked as their system menu would ask them; the
// host's main window is changed directly, and never closed.
#include "builtins/system/windows/window_commands.h"

#include "builtins/system/int_control/int_control.h"
#include "builtins/system/windows/enumeration.h"
#include "builtins/system/windows/window_names.h"
#include "core/language/evaluator.h"
#include "core/script/pump.h"
#include "core/values/conversion.h"

namespace {

void ChangeShowState(BDS& bds, HWND window, int hostShowCommand, WPARAM systemCommand) {
  window == bds.host.dialogOwner ? ShowWindow(window, hostShowCommand)
                                 : PostCommand(bds, window, WM_SYSCOMMAND, systemCommand);
}

void Close(BDS& bds, HWND window) {
  if (window != bds.host.dialogOwner) PostCommand(bds, window, WM_SYSCOMMAND, SC_CLOSE);
}

void Hide(BDS&, HWND window) { ShowWindow(window, SW_HIDE); }

void Iconize(BDS& bds, HWND window) {
  if (!IsIconic(window)) ChangeShowState(bds, window, SW_SHOWMINNOACTIVE, SC_MINIMIZE);
}

void Zoom(BDS& bds, HWND window) {
  if (!IsZoomed(window)) ChangeShowState(bds, window, SW_SHOWMAXIMIZED, SC_MAXIMIZE);
}

template <void (*Command)(BDS&, HWND), Message NotFound>
void CommandWindow(Call& call) {
  const HWND window = RequireWindow(call, 1, NotFound);
  if (!window) return;
  Command(call.bds, window);
  call.Return(1);
}

void WinTitle(Call& call) {
  const HWND window = RequireWindow(call, 1, Message::WinTitleWindowNotFound);
  if (!window) return;
  SetWindowTextW(window, std::wstring(Truncated(call.Text<wchar_t>(2), kMaxTitleLength)).c_str());
  call.Return(1);
}

// The arguments of WinCloseNot, which are evaluated anew for each window.
struct SparedWindows {
  BDS& bds;
  Cursor start;

  // Whether an argument names the window; nothing after an error.
  std::optional<bool> Name(HWND window, std::wstring_view title) const {
    bds.cursor = start;
    bool named = false;
    const bool read = ForEachArgument(bds, Message::WinCloseNotSyntaxError, [&](Value& argument) -> bool {
      if (!ValueToStringW(bds, argument)) return Fail(bds, Message::NotConvertibleToString);
      const auto name = argument.Text<wchar_t>();
      named |= IsWinId(name) ? ParseWinId(name) == window : MatchWindowTitle(title, name);
      return true;
    });
    return read ? std::optional(named) : std::nullopt;
  }
};

}  // namespace

ORN_API BOOL CALLBACK WinEnumClose(HWND window, LPARAM bds) {
  return ServeJob<SparedWindows>(bds, [&](SparedWindows& spared) {
    const std::wstring title = WindowTitle(window);
    if (title.empty() || title == kHelperWindowTitle || !IsWindowVisible(window)) return true;
    const auto named = spared.Name(window, title);
    if (!named || spared.bds.run.exitRequested) return false;
    if (!*named) Close(spared.bds, window);
    return true;
  });
}

namespace {

void WinCloseNot(Call& call) {
  BDS& bds = call.bds;
  SparedWindows spared{bds, bds.cursor};
  const auto lent = LendJob(bds, spared);
  for (const HWND window : TopLevelWindows()) {
    if (!WinEnumClose(window, CallbackParameter(bds))) break;
  }
  // Once more, to get past the arguments even when there was no window.
  if (!bds.Failed() && spared.Name(nullptr, {}).has_value()) call.Return(1);
}

// Mode 1 keeps the window on top, 0 ends that, and -1 asks.
bool KeepOnTop(HWND window, int mode) {
  if (mode == -1) return IsTopmost(window);
  return (mode == 0 || mode == 1) && SetTopmost(window, mode, SWP_NOACTIVATE);
}

void WindowOnTop(Call& call) {
  const HWND window = RequireWindow(call, 1, Message::IntControlWindowNotFound, Search::OnePass);
  if (window) call.Return(KeepOnTop(window, call.Int(2)));
}

const PostingBuiltinGroup kWindowCommandBuiltins = {
    {Keyword::WinClose, CommandWindow<Close, Message::WinCloseWindowNotFound>},
    {Keyword::WinCloseNot, WinCloseNot},
    {Keyword::WindowOnTop, WindowOnTop},
    {Keyword::WinHide, CommandWindow<Hide, Message::WinHideWindowNotFound>},
    {Keyword::WinIconize, CommandWindow<Iconize, Message::WinIconizeWindowNotFound>},
    {Keyword::WinShow, CommandWindow<ShowWindowNormal, Message::WinShowWindowNotFound>},
    {Keyword::WinTitle, WinTitle},
    {Keyword::WinZoom, CommandWindow<Zoom, Message::WinZoomWindowNotFound>},
};

void RequestOnTop(IntControlCall& request) {
  const HWND window = RequireWindow(request.call, 2, Message::IntControlWindowNotFound, Search::OnePass);
  if (window) request.Answer(KeepOnTop(window, request.Int(2)));
}

void SetDelay(IntControlCall& request) {
  Settings& settings = request.bds.settings;
  request.Exchange(request.Int(2) == 1 ? settings.windowCommandDelay : settings.windowWaitDelay, 0, INT_MAX);
}

const IntControlGroup kWindowCommandRequests = {{54, RequestOnTop}, {70, SetDelay}};

}  // namespace

bool PostCommand(BDS& bds, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!PostMessageA(window, message, wParam, lParam)) return false;
  TimedMessageWait(bds, bds.settings.windowCommandDelay);
  return true;
}

void ShowWindowNormal(BDS& bds, HWND window) {
  if (window != bds.host.dialogOwner && !IsWindowVisible(window)) {
    ShowWindow(window, SW_SHOW);
  } else {
    ChangeShowState(bds, window, SW_SHOWNOACTIVATE, SC_RESTORE);
  }
}

bool IsTopmost(HWND window) { return GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST; }

bool SetTopmost(HWND window, bool topmost, UINT flags) {
  const auto apply = [&] {
    return SetWindowPos(window, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, flags | SWP_NOMOVE | SWP_NOSIZE);
  };
  // Since Windows 8 the first call may not take the style away; before that, a second one does no harm.
  if (!topmost) apply();
  return apply();
}
