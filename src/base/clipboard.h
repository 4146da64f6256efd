// Holding the clipboard open.
#pragma once

#include <windows.h>

#include "base/owners.h"

// Keeps the clipboard open until the end of the scope. False when another program would not let go of it.
class ClipboardGuard {
 public:
  explicit ClipboardGuard(HWND owner) : open_(OpenClipboard(owner)) {}
  // Calls `wait` between the attempts; it answers false to give up.
  template <class Wait>
  ClipboardGuard(HWND owner, int attempts, Wait wait) : ClipboardGuard(owner) {
    while (!open_ && --attempts > 0 && wait()) open_ = OpenClipboard(owner);
  }
  ClipboardGuard(const ClipboardGuard&) = delete;
  ~ClipboardGuard() {
    const LastErrorKeeper keeper;
    if (open_) CloseClipboard();
  }

  explicit operator bool() const { return open_; }

 private:
  bool open_;
};
