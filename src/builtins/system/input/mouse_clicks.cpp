// Clicking at the cursor and on named buttons. A single click is real input; the others are posted messages.
#include "builtins/system/input/mouse.h"
#include "builtins/system/windows/foreground.h"
#include "builtins/system/windows/geometry.h"
#include "builtins/system/windows/window_names.h"

namespace {

// A script names a click by its message: that of the press, or that of the double click.
struct Button {
  UINT down;
  UINT up;
  UINT doubleClick;
  HeldBit bit;
};

constexpr Button kButtons[] = {
    {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, kHoldLeft},
    {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, kHoldRight},
    {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK, kHoldMiddle},
};

constexpr UINT NonClientForm(UINT message) { return message - WM_LBUTTONDOWN + WM_NCLBUTTONDOWN; }

WPARAM KeyStateFlags(int bits) {
  return (bits & kHoldCtrl ? MK_CONTROL : 0) | (bits & kHoldShift ? MK_SHIFT : 0) |
         (bits & kHoldLeft ? MK_LBUTTON : 0) | (bits & kHoldRight ? MK_RBUTTON : 0) |
         (bits & kHoldMiddle ? MK_MBUTTON : 0);
}

// The first child of the window that is under the cursor and can be clicked; null for none.
HWND UsableChildAt(HWND window, POINT cursor) {
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    const RECT frame = WindowFrame(child);
    if (IsUsable(child) && PtInRect(&frame, cursor)) return child;
  }
  return nullptr;
}

// The outermost of the first run of usable ancestors, or the window itself.
HWND WindowToActivate(HWND window) {
  HWND outermost = nullptr;
  for (HWND parent = GetParent(window); parent; parent = GetParent(parent)) {
    if (IsUsable(parent)) {
      outermost = parent;
    } else if (outermost) {
      break;
    }
  }
  return outermost ? outermost : window;
}

void Click(BDS& bds, int bits) {
  HeldKeys keys(bds);
  PressModifiers(keys, bits);
  const HeldButtons buttons(HeldButtonFlags(bits));
  PauseInClick(bds);
}

void PostDoubleClick(HWND target, const Button& button, int bits, LPARAM onScreen, LPARAM inClient) {
  const LRESULT area = SendMessageW(target, WM_NCHITTEST, 0, onScreen);
  for (const UINT press : {button.down, button.doubleClick}) {
    if (area == HTCLIENT) {
      PostMessageW(target, press, KeyStateFlags(bits), inClient);
    } else {
      PostMessageW(target, NonClientForm(press), area, onScreen);
    }
    PostMessageW(target, button.up, 0, inClient);
  }
}

void MouseClick(Call& call) {
  const UINT type = call.Int(1);
  const Button* button =
      std::ranges::find_if(kButtons, [&](const Button& b) { return type == b.down || type == b.doubleClick; });
  if (button == std::end(kButtons)) return call.Fail(Message::MouseInvalidClickType);
  const HWND window = RequireWindowAtCursor(call.bds);
  if (!window) return;

  const POINT cursor = CursorPosition();
  const RECT area = ClientArea(window);
  const HWND child = PtInRect(&area, cursor) ? UsableChildAt(window, cursor) : nullptr;
  const HWND target = child ? child : window;
  POINT inClient = cursor;
  ScreenToClient(target, &inClient);

  ActivateWindow(call.bds, WindowToActivate(target));
  if (child) SendMessageW(child, WM_CHILDACTIVATE, 0, 0);
  const int bits = call.Int(2) | button->bit;
  if (type == button->down) {
    Click(call.bds, bits);
  } else {
    PostDoubleClick(target, *button, bits, MAKELPARAM(cursor.x, cursor.y), MAKELPARAM(inClient.x, inClient.y));
  }
  call.Return(1);
}

HWND FindButton(HWND container, std::wstring_view caption) {
  for (HWND child = GetWindow(container, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    std::wstring title(TrimLeft<wchar_t>(WindowTitle(child)));
    std::erase(title, L'&');
    if (EqualsNoCase(TrimRight<wchar_t>(title), caption)) return child;
  }
  return nullptr;
}

void MouseClickBtn(Call& call) {
  const MouseWindows windows = ResolveMouseWindows(call, 1);
  if (windows.error != Message::None) return call.Fail(windows.error);
  const std::wstring caption = WindowNameArgument(call, 3);
  const HWND button = windows.parent && !caption.empty() ? FindButton(windows.Innermost(), caption) : nullptr;
  if (!button) return call.Fail(Message::MouseClickBtnButtonNotFound);

  ActivateWindow(call.bds, windows.parent);
  if (IsWindowEnabled(windows.child)) ActivateChildWindow(windows.child);
  PostMessageW(button, WM_LBUTTONDOWN, 0, 0);
  PostMessageW(button, WM_LBUTTONUP, 0, 0);
  call.Return(1);
}

const PostingBuiltinGroup kMouseClickBuiltins = {{Keyword::MouseClick, MouseClick},
                                                 {Keyword::MouseClickBtn, MouseClickBtn}};

}  // namespace
