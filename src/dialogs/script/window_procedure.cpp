// The messages of a script dialog's window.
#include <windowsx.h>

#include "dialogs/script/dialog_record.h"

namespace {

// Nothing leaves the message to the system.
using Answer = std::optional<LRESULT>;

constexpr int kResizeThreshold = 2;
constexpr WPARAM kSystemCommandMask = 0xFFF0;

Control* ControlAt(const DialogRecord& dialog, size_t id, size_t firstId) {
  return id - firstId < dialog.controls.size() ? dialog.controls[id - firstId] : nullptr;
}

void OnCommand(DialogRecord& dialog, WORD id, WORD notification, HWND source) {
  if (dialog.closing) return;
  if (id == IDOK || id == IDCANCEL) {
    Control* button = id == IDOK ? FramedButton(dialog) : dialog.cancelButton;
    if (button && button->IsUsable()) button->OnCommand(BN_CLICKED);
    return;
  }
  const bool fromMenu = !source && notification <= 1 && id >= kFirstMenuId;
  Control* control = ControlAt(dialog, id, fromMenu ? kFirstMenuId : Control::kFirstId);
  if (control && control->IsMenu() == fromMenu) control->OnCommand(notification);
}

void OnTimer(DialogRecord& dialog) {
  if (dialog.Raise(DialogEvent::Timer) == Outcome::Closing) return;
  if (const int period = dialog.Option(DialogEvent::Timer))
    SetTimer(dialog.window, DialogRecord::kTimerId, period, nullptr);
}

void RememberFocus(DialogRecord& dialog) {
  if (IsChild(dialog.window, GetFocus())) dialog.lastFocus = GetFocus();
}

Answer RestoreFocus(const DialogRecord& dialog) {
  if (!IsChild(dialog.window, dialog.lastFocus) || !IsWindowEnabled(dialog.lastFocus)) return std::nullopt;
  SetFocus(dialog.lastFocus);
  return 0;
}

Answer OnSystemCommand(DialogRecord& dialog, WPARAM command) {
  if (command == SC_MINIMIZE) RememberFocus(dialog);
  if (command != SC_CLOSE) return std::nullopt;
  if (dialog.Raise(DialogEvent::CloseBox) == Outcome::DefaultAction) dialog.Close(dialog.bds.settings.dialogCloseValue);
  return 0;
}

Answer OnActivate(DialogRecord& dialog, bool active) {
  // Only the foreground window shows the frame of its default button.
  if (const Control* button = FramedButton(dialog)) InvalidateRect(button->window, nullptr, FALSE);
  if (IsIconic(dialog.window)) return 0;
  if (active) return RestoreFocus(dialog);
  RememberFocus(dialog);
  return 0;
}

void DlgResizeEvent(DialogRecord& dialog) {
  const SIZE size = dialog.ClientUnits();
  const SIZE change{size.cx - dialog.reportedSize.cx, size.cy - dialog.reportedSize.cy};
  if (std::abs(change.cx) <= kResizeThreshold && std::abs(change.cy) <= kResizeThreshold) return;
  dialog.reportedSize = size;
  if (!dialog.Wants(DialogEvent::Resize)) return;
  Value data = MakeValue(dialog.bds, Format("%ld %ld %ld %ld", change.cx, change.cy, size.cx, size.cy));
  dialog.deferredMoves = BeginDeferWindowPos(static_cast<int>(dialog.controls.size()));
  dialog.Raise(DialogEvent::Resize, nullptr, std::move(data));
  if (dialog.deferredMoves) EndDeferWindowPos(std::exchange(dialog.deferredMoves, nullptr));
  if (dialog.window) InvalidateRect(dialog.window, nullptr, TRUE);
}

void LimitSize(const DialogRecord& dialog, MINMAXINFO& limits) {
  limits.ptMinTrackSize = {dialog.minimum.cx, dialog.minimum.cy + GetSystemMetrics(SM_CYCAPTION) +
                                                  GetSystemMetrics(SM_CYMENU) * dialog.menuBarRows};
}

Answer EraseBackground(DialogRecord& dialog, HDC context) {
  RECT client;
  GetClientRect(dialog.window, &client);
  if (dialog.background.picture.Draw(context, client)) return 1;
  if (!dialog.background.brush) return std::nullopt;
  FillRect(context, &client, dialog.background.brush.Get());
  return 1;
}

bool RealizePalettes(const DialogRecord& dialog, bool background) {
  const HDC context = GetDC(dialog.window);
  bool changed = dialog.background.picture.RealizePalette(context, background);
  for (const Control* control : dialog.controls) changed |= control->image.RealizePalette(context, background);
  ReleaseDC(dialog.window, context);
  if (changed) RedrawWindow(dialog.window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  return changed;
}

// The messages that concern one control.
Answer ForwardToControl(DialogRecord& dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY) {
    NMHDR& header = *reinterpret_cast<NMHDR*>(lParam);
    Control* control = dialog.FindByWindow(header.hwndFrom);
    return control && control->window == header.hwndFrom ? Answer(control->OnNotify(header)) : std::nullopt;
  }
  if (message == WM_MEASUREITEM || message == WM_DRAWITEM) {
    Control* control = ControlAt(dialog, wParam, Control::kFirstId);
    if (!control) return std::nullopt;
    if (message == WM_DRAWITEM) {
      control->OnDrawItem(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
    } else {
      UINT& height = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight;
      height = std::max<UINT>(height, CharacterHeight(control->Font()));
    }
    return TRUE;
  }
  const HWND painted = reinterpret_cast<HWND>(lParam);
  Control* control = dialog.FindByWindow(painted);
  const HBRUSH brush = control ? control->OnColor(reinterpret_cast<HDC>(wParam), painted) : nullptr;
  return brush ? Answer(reinterpret_cast<LRESULT>(brush)) : std::nullopt;
}

void OnMenuOpen(DialogRecord& dialog, HMENU menu) {
  const Control* owner = dialog.Find([&](const Control& control) { return menu && control.popup.Get() == menu; });
  if (owner) dialog.Raise(DialogEvent::MenuOpen, owner);
}

Answer Handle(DialogRecord& dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(dialog, LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      return 0;
    case WM_NOTIFY:
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
      return ForwardToControl(dialog, message, wParam, lParam);
    case WM_INITMENUPOPUP:
      OnMenuOpen(dialog, reinterpret_cast<HMENU>(wParam));
      break;
    case WM_CONTEXTMENU:
      if (DialogContextMenu(dialog, reinterpret_cast<HWND>(wParam), {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}))
        return 0;
      break;
    case WM_TIMER:
      if (wParam == DialogRecord::kTimerId) OnTimer(dialog);
      return 0;
    case WM_SYSCOMMAND:
      return OnSystemCommand(dialog, wParam & kSystemCommandMask);
    case WM_WINDOWPOSCHANGED:
      if (dialog.resizable && !(reinterpret_cast<WINDOWPOS*>(lParam)->flags & SWP_NOSIZE) && !IsIconic(dialog.window)) {
        DlgResizeEvent(dialog);
      }
      break;
    case WM_GETMINMAXINFO:
      LimitSize(dialog, *reinterpret_cast<MINMAXINFO*>(lParam));
      return 0;
    case WM_ACTIVATE:
      return OnActivate(dialog, LOWORD(wParam) != WA_INACTIVE);
    case WM_SETFOCUS:
      return RestoreFocus(dialog);
    case WM_ERASEBKGND:
      return EraseBackground(dialog, reinterpret_cast<HDC>(wParam));
    case WM_SETCURSOR:
      if (dialog.disabled != static_cast<int>(Disabled::WithWaitCursor)) break;
      SetCursor(LoadCursor(nullptr, IDC_WAIT));
      return TRUE;
    case WM_QUERYNEWPALETTE:
      return RealizePalettes(dialog, false);
    case WM_PALETTECHANGED:
      return reinterpret_cast<HWND>(wParam) != dialog.window && RealizePalettes(dialog, true);
    case kDestroyDialogMessage:
      if (dialog.closing) DestroyWindow(dialog.window);
      return 0;
    case WM_DESTROY:
      dialog.closing = true;
      SetMenu(dialog.window, nullptr);  // the bar has an owner of its own
      break;
    case WM_NCDESTROY:
      SetWindowLongPtrW(dialog.window, DWLP_USER, 0);
      dialog.WindowGone();
      break;
  }
  return std::nullopt;
}

LRESULT CALLBACK DialogV6WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (auto* dialog = reinterpret_cast<DialogRecord*>(GetWindowLongPtrW(window, DWLP_USER))) {
    const Answer answer = CatchOutOfMemory(dialog->bds, [&] { return Handle(*dialog, message, wParam, lParam); });
    if (answer) return *answer;
  }
  return DefDlgProcW(window, message, wParam, lParam);
}

}  // namespace

const DialogWindowClass kScriptDialogClass(L"qx0wcdl3", DialogV6WndProc, DLGWINDOWEXTRA + sizeof(void*));
