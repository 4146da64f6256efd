// What every box and dialog of the engine needs around it.
#pragma once

#include "core/bds.h"
#include "core/hooks.h"

// Lets the user answer while IgnoreInput is blocking the keyboard and the mouse.
class InputUnblocked {
 public:
  explicit InputUnblocked(BDS& bds) : bds_(bds) { SuspendIgnoreInput(bds_, true); }
  InputUnblocked(const InputUnblocked&) = delete;
  ~InputUnblocked() { SuspendIgnoreInput(bds_, false); }

 private:
  BDS& bds_;
};

// The way a box is opened: its sound event, if any, its owner in front (by default the host's window), and input
// unblocked until the end of the scope.
class ModalScope : InputUnblocked {
 public:
  explicit ModalScope(BDS& bds, const char* soundEvent = nullptr);
  // A box owned by one of the engine's own dialogs brings that dialog forward: the host's window is disabled behind
  // it, and taking the foreground there would leave the box without the keyboard.
  ModalScope(BDS& bds, HWND owner);
};

// While it lives, the first box or dialog that opens on this thread is kept from lying wholly inside another shown
// window of the process, such as the engine's dialog that opened it: it is moved to stand out over that window's top
// edge, or its bottom edge where the screen has no room above. Wine's X11 driver leaves a window that lies wholly
// inside another of its process black on the X screen until something moves it. The host's
// own window is left out, since every box may lie within a large one.
class ClearOfOtherWindows {
 public:
  explicit ClearOfOtherWindows(const BDS& bds);
  ClearOfOtherWindows(const ClearOfOtherWindows&) = delete;
  ClearOfOtherWindows& operator=(const ClearOfOtherWindows&) = delete;
  ~ClearOfOtherWindows();

 private:
  static LRESULT CALLBACK PlaceOnActivation(int code, WPARAM window, LPARAM details);

  const HWND hostRoot_;
  ClearOfOtherWindows* const outer_;
  HWND opened_ = nullptr;
  bool placed_ = false;
  const HHOOK hook_;
};

// Runs a dialog of the engine's resources; -1 when it cannot be created. The procedure reaches `state` through
// DialogState.
INT_PTR ModalDialogBox(const wchar_t* templateName, HWND owner, DLGPROC procedure, void* state);
// The same, kept clear of the other windows of the process (ClearOfOtherWindows), as every dialog that may open over
// another of the engine's is.
INT_PTR ModalDialogBox(const BDS& bds, const wchar_t* templateName, HWND owner, DLGPROC procedure, void* state);

// Called first in a dialog procedure. Null for the few messages that come before WM_INITDIALOG.
template <class State>
State* DialogState(HWND dialog, UINT message, LPARAM lParam) {
  if (message == WM_INITDIALOG) SetWindowLongPtrW(dialog, DWLP_USER, lParam);
  return reinterpret_cast<State*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

void CenterWindowOnScreen(HWND window);

// Brings a dialog that is opening to the foreground, unless IntControl 62 has turned that off.
void RaiseDialog(BDS& bds, HWND dialog);
