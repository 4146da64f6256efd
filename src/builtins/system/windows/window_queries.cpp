// What scripts can ask about one window: whether it exists, its title, id, handle, class, state and program.
#include "builtins/system/int_control/int_control.h"
#include "builtins/system/windows/enumeration.h"
#include "builtins/system/windows/window_names.h"
#include "builtins/system/windows/window_program.h"
#include "core/values/conversion.h"

namespace {

// The answer of IntControl 25, with a digit for each class.
struct ClassCensus {
  std::array<std::wstring, 3> classes;
  std::string answer = "0 0 0";
};

}  // namespace

ORN_API BOOL CALLBACK WinEnumChildClasses(HWND window, LPARAM bds) {
  return ServeJob<ClassCensus>(bds, [&](ClassCensus& census) {
    const std::wstring name = WindowClassName(window);
    for (size_t i = 0; i < census.classes.size(); ++i) {
      if (EqualsNoCase(name, census.classes[i])) census.answer[2 * i] = IsWindowVisible(window) ? '2' : '1';
    }
    return true;
  });
}

namespace {

enum WindowState { kHidden = -1, kIcon = 1, kNormal = 2, kZoomed = 3 };

HWND FindFirstArgument(Call& call) { return FindWindowRetrying(call.bds, call.Text<wchar_t>(1)); }

void WinName(Call& call) { call.Return(WindowTitle(call.bds.host.dialogOwner)); }

void WinGetActive(Call& call) { call.Return(WindowTitle(GetForegroundWindow())); }

void TitleByClass(Call& call) {
  call.Return(WindowTitle(FindWindowW(Widen(call.bds, call.Text<char>(1)).c_str(), nullptr)));
}

void WinExist(Call& call) { call.Return(FindWindowByName(call.bds, call.Text<wchar_t>(1)) != nullptr); }

void WinExistChild(Call& call) {
  call.Return(FindChildWindow(call.bds, FindFirstArgument(call), call.Text<wchar_t>(2)) != nullptr);
}

void WinIdGet(Call& call) {
  if (const HWND window = RequireWindow(call, 1, Message::WinIdGetWindowNotFound)) call.Return(FormatWinId(window));
}

void DllHwnd(Call& call) { call.Return(WindowNumber(FindFirstArgument(call))); }

void DllHinst(Call& call) {
  if (const HWND window = FindFirstArgument(call)) call.Return(GetWindowLongPtrW(window, GWLP_HINSTANCE));
}

void WinState(Call& call) {
  const HWND window = FindFirstArgument(call);
  if (!window) return;
  const int state = !IsWindowVisible(window) ? kHidden
                    : IsZoomed(window)       ? kZoomed
                    : IsIconic(window)       ? kIcon
                                             : kNormal;
  call.Return(state);
}

void WinExeName(Call& call) {
  const HWND window = RequireWindow(call, 1, Message::WinExeNameWindowNotFound);
  if (window) call.Return(Narrow(GetWindowExeName(call.bds, window)));
}

void WinIsDos(Call& call) {
  if (const HWND window = RequireWindow(call, 1, Message::WinIsDosWindowNotFound)) call.Return(IsConsoleWindow(window));
}

bool IsMessageBoxText(HWND control) {
  constexpr LONG kTextStyle = WS_CHILD | WS_VISIBLE | WS_GROUP | SS_NOPREFIX;
  return (GetWindowLongW(control, GWL_STYLE) & ~SS_EDITCONTROL) == kTextStyle;
}

void MsgTextGet(Call& call) {
  const std::wstring name = WindowNameArgument(call, 1);
  const HWND box = IsWinId(name) ? ParseWinId(name) : FindWindowW(L"#32770", name.c_str());
  HWND control = GetWindow(box, GW_CHILD);
  while (control && !IsMessageBoxText(control)) control = GetWindow(control, GW_HWNDNEXT);

  std::wstring text(GetWindowTextLengthW(control) + 1, L'\0');
  text.resize(GetWindowTextW(control, text.data(), static_cast<int>(text.size())));
  call.Return(Narrow(call.bds, text));
}

const PostingBuiltinGroup kWindowQueryBuiltins = {
    {Keyword::DllHinst, DllHinst},           {Keyword::DllHwnd, DllHwnd},           {Keyword::FindWindow, TitleByClass},
    {Keyword::MsgTextGet, MsgTextGet},       {Keyword::WinExeName, WinExeName},     {Keyword::WinExist, WinExist},
    {Keyword::WinExistChild, WinExistChild}, {Keyword::WinGetActive, WinGetActive}, {Keyword::WinIdGet, WinIdGet},
    {Keyword::WinIsDos, WinIsDos},           {Keyword::WinName, WinName},           {Keyword::WinState, WinState},
};

void GetHostHandle(IntControlCall& request) { request.Answer(WindowNumber(request.bds.host.dialogOwner)); }

void GetHandle(IntControlCall& request) {
  request.Answer(WindowNumber(FindWindowRetrying(request.bds, Widen(request.bds, request.Text(1)))));
}

void GetParentHandle(IntControlCall& request) {
  request.Answer(WindowNumber(GetParent(WindowFromNumber(request.Int(1)))));
}

void CountChildClasses(IntControlCall& request) {
  const auto name = [&](int parameter) { return Widen(request.bds, request.Text(parameter)); };
  ClassCensus census{{name(2), name(3), name(4)}};
  if (const HWND parent = FindWindowW(name(1).c_str(), nullptr)) {
    Enumerate(request.bds, WinEnumChildClasses, census, parent);
  }
  request.Answer(census.answer);
}

void GetClass(IntControlCall& request) {
  request.Answer(Narrow(request.bds, WindowClassName(WindowFromNumber(request.Int(1)))));
}

void SetSearchRetries(IntControlCall& request) {
  request.Exchange(request.bds.settings.windowSearchRetries, 0, INT_MAX);
}

const IntControlGroup kWindowQueryRequests = {
    {20, GetHostHandle},     {21, GetHandle}, {24, GetParentHandle},
    {25, CountChildClasses}, {44, GetClass},  {46, SetSearchRetries},
};

}  // namespace
