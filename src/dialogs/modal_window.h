// Dialog windows that are not made from a resource: their classes, their styles and their message loop.
#pragma once

#include <functional>

#include "core/bds.h"

// A file declares its window class with one of these at namespace scope. The class is registered when an instance
// starts, and goes when the library is unloaded.
class DialogWindowClass {
 public:
  DialogWindowClass(const wchar_t* name, WNDPROC procedure, int extraBytes, int systemColor = COLOR_BTNFACE);
  DialogWindowClass(const DialogWindowClass&) = delete;
  ~DialogWindowClass();

  static void RegisterAll();
  const wchar_t* Name() const { return description_.lpszClassName; }
  bool IsClassOf(HWND window) const;

 private:
  static inline const DialogWindowClass* last_ = nullptr;
  const DialogWindowClass* previous_;
  WNDCLASSW description_;
};

// One run of a dialog. Each has its own flag and result, so dialogs can nest and no WM_QUIT is needed to end one.
struct ModalRun {
  // Called for WM_NCDESTROY, which even a window that refused its creation receives.
  void WindowGone();

  HWND window = nullptr;
  bool running = true;
  int dlgResult = 0;
};

// Dispatches messages until the dialog has ended, an exit is requested (the result becomes 0) or WM_QUIT arrives
// (which is posted again). `translate` sees each message first and says whether it took it; the default is
// IsDialogMessage. The caller destroys a window that is still there.
void DialogMessageLoop(BDS& bds, ModalRun& run, const std::function<bool(MSG&)>& translate = {});

// Whether IntControl 49 has left dialogs their system menu and their minimise and maximise boxes.
inline bool HasSystemMenu(const BDS& bds) { return bds.settings.dialogSysMenu & 1; }
constexpr DWORD kSystemMenuStyles = WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
// Gives a window that has no icon that of the host program.
void SetHostIcon(HWND window);
bool IsWhollyOnScreen(HWND window);
// Stores the window's position for the next dialog that is placed at -1.
void RememberDialogPosition(BDS& bds, HWND window);

// The caption of an OK or Cancel button that has none of its own: that of ButtonNames, or else the standard one.
std::wstring StandardButtonCaption(BDS& bds, bool ok);

// Dialog units, by the base units of the system.
inline int UnitsToPixelsX(int units) { return MulDiv(units, LOWORD(GetDialogBaseUnits()), 4); }
inline int UnitsToPixelsY(int units) { return MulDiv(units, HIWORD(GetDialogBaseUnits()), 8); }
inline int PixelsToUnitsX(int pixels) { return MulDiv(pixels, 4, LOWORD(GetDialogBaseUnits())); }
inline int PixelsToUnitsY(int pixels) { return MulDiv(pixels, 8, HIWORD(GetDialogBaseUnits())); }
