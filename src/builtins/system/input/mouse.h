// What the mouse built-ins share.
#pragma once

#include <optional>

#include "builtins/system/input/held_input.h"
#include "core/language/call.h"

// What a script asks to be held during a click or a movement.
enum HeldBit { kHoldCtrl = 1, kHoldShift = 2, kHoldLeft = 4, kHoldRight = 8, kHoldMiddle = 16 };

void PressModifiers(HeldKeys& keys, int bits);

// The flags for HeldButtons.
constexpr DWORD ButtonFlags(bool left, bool right, bool middle) {
  return (left ? MOUSEEVENTF_LEFTDOWN : 0) | (right ? MOUSEEVENTF_RIGHTDOWN : 0) |
         (middle ? MOUSEEVENTF_MIDDLEDOWN : 0);
}
constexpr DWORD HeldButtonFlags(int bits) {
  return ButtonFlags(bits & kHoldLeft, bits & kHoldRight, bits & kHoldMiddle);
}

// The time between the press and the release of a click. It does not pump: a window of this thread that tracks the
// pressed button would wait for a release that could then never be sent.
inline void PauseInClick(const BDS& bds) { Sleep(bds.settings.mouseClickDelay); }

// Null, with the error word set, when the cursor is over no window.
HWND RequireWindowAtCursor(BDS& bds);

// The windows that a parent name and a child name stand for. Each is null when its name is empty.
struct MouseWindows {
  HWND parent = nullptr;
  HWND child = nullptr;
  Message error = Message::None;

  HWND Innermost() const { return child ? child : parent ? parent : GetDesktopWindow(); }
};

// Makes one pass for the names in the argument at `position` and the next.
MouseWindows ResolveMouseWindows(const Call& call, int position);
