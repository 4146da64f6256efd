#include "dialogs/modal_window.h"

#include "base/module.h"
#include "core/diagnostics/controls.h"
#include "core/diagnostics/message_texts.h"

DialogWindowClass::DialogWindowClass(const wchar_t* name, WNDPROC procedure, int extraBytes, int systemColor)
    : previous_(std::exchange(last_, this)),
      description_{.style = CS_HREDRAW | CS_VREDRAW,
                   .lpfnWndProc = procedure,
                   .cbWndExtra = extraBytes,
                   .hInstance = EngineModule(),
                   .hbrBackground = reinterpret_cast<HBRUSH>(INT_PTR{systemColor} + 1),
                   .lpszClassName = name} {}

DialogWindowClass::~DialogWindowClass() { UnregisterClassW(Name(), EngineModule()); }

void DialogWindowClass::RegisterAll() {
  for (const DialogWindowClass* entry = last_; entry; entry = entry->previous_) {
    WNDCLASSW description = entry->description_;
    description.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClassW(&description);  // refused, harmlessly, for every instance after the first
  }
}

bool DialogWindowClass::IsClassOf(HWND window) const {
  wchar_t name[MAX_PATH];
  return GetClassNameW(window, name, MAX_PATH) > 0 && EqualsNoCase(name, Name());
}

void ModalRun::WindowGone() {
  window = nullptr;
  running = false;
  // A message that was sent from another thread can end the dialog while its loop waits in GetMessage.
  PostMessageW(nullptr, WM_NULL, 0, 0);
}

void DialogMessageLoop(BDS& bds, ModalRun& run, const std::function<bool(MSG&)>& translate) {
  for (MSG message; run.running && !bds.run.exitRequested;) {
    const BOOL received = GetMessageW(&message, nullptr, 0, 0);
    if (received == 0) PostQuitMessage(static_cast<int>(message.wParam));
    if (received <= 0) break;
    if (run.window && (translate ? translate(message) : IsDialogMessageW(run.window, &message))) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  if (bds.run.exitRequested) run.dlgResult = 0;
}

void SetHostIcon(HWND window) {
  if (SendMessageW(window, WM_GETICON, ICON_SMALL, 0)) return;
  const HICON icon = LoadIconW(GetModuleHandleW(nullptr), L"MYICON");
  if (icon) SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
}

bool IsWhollyOnScreen(HWND window) {
  RECT frame;
  GetWindowRect(window, &frame);
  const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
  const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  return frame.left >= left && frame.top >= top && frame.right <= left + GetSystemMetrics(SM_CXVIRTUALSCREEN) &&
         frame.bottom <= top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
}

void RememberDialogPosition(BDS& bds, HWND window) {
  RECT frame;
  if (!GetWindowRect(window, &frame)) return;
  bds.settings.dlgLastX = PixelsToUnitsX(frame.left);
  bds.settings.dlgLastY = PixelsToUnitsY(frame.top);
}

std::wstring StandardButtonCaption(BDS& bds, bool ok) {
  const std::wstring& chosen = bds.State<ButtonCaptions>().pending[ok ? 0 : 1];
  return chosen.empty() ? Widen(MessageText(ok ? Message::OkButton : Message::CancelButton)) : chosen;
}
