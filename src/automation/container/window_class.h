#pragma once

#include "base/module.h"
#include "base/owners.h"

// A window class that is registered when it is first needed. Windows would keep it, and with it the address of its
// procedure, after the library has been unloaded, so an object at namespace scope takes it back.
class WindowClass {
 public:
  constexpr WindowClass(const wchar_t* name, WNDPROC procedure, UINT style)
      : name_(name), procedure_(procedure), style_(style) {}
  WindowClass(const WindowClass&) = delete;
  ~WindowClass() { UnregisterClassW(name_, EngineModule()); }

  bool Register(HGDIOBJ background) const {
    const WNDCLASSW description{.style = style_,
                                .lpfnWndProc = procedure_,
                                .hInstance = EngineModule(),
                                .hCursor = LoadCursor(nullptr, IDC_ARROW),
                                .hbrBackground = static_cast<HBRUSH>(background),
                                .lpszClassName = name_};
    return RegisterClassW(&description) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }

 private:
  const wchar_t* name_;
  WNDPROC procedure_;
  UINT style_;
};
