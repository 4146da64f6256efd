// Synthesised keys and mouse buttons. Whatever is pressed has an owner, so that no way out leaves it down.
#pragma once

#include <array>

#include "core/bds.h"

// Stands for the Enter key of the numeric keypad, which has no virtual key of its own.
constexpr uint8_t kKeypadEnter = 0;

// Keys that are held down, and released in the opposite order at the latest when the scope ends.
class HeldKeys {
 public:
  // Messages are pumped `pumps` times after each press and each release but those at the end of the scope.
  explicit HeldKeys(BDS& bds, int pumps = 0) : bds_(bds), pumps_(pumps) {}
  HeldKeys(const HeldKeys&) = delete;
  ~HeldKeys();

  void Press(uint8_t key);
  void Release();
  bool Any() const { return count_ > 0; }

 private:
  static constexpr size_t kMostKeys = 12;

  BDS& bds_;
  int pumps_;
  std::array<uint8_t, kMostKeys> keys_{};
  size_t count_ = 0;
};

// Types a character for which the keyboard layout has no key.
void TypeCharacter(wchar_t character);

void EmitMouseEvent(DWORD flags, int x = 0, int y = 0);

// Holds mouse buttons down, wherever the cursor is, until the end of the scope. They are named by the
// MOUSEEVENTF_...DOWN flags.
class HeldButtons {
 public:
  explicit HeldButtons(DWORD buttons) : buttons_(buttons) {
    if (buttons_) EmitMouseEvent(buttons_);
  }
  HeldButtons(const HeldButtons&) = delete;
  // Each flag of a release is the next bit above that of its press.
  ~HeldButtons() {
    if (buttons_) EmitMouseEvent(buttons_ << 1);
  }

 private:
  DWORD buttons_;
};

inline void ClickButtons(DWORD buttons) { const HeldButtons pressed(buttons); }

// IsKeyHeld for a mouse button, which allows for swapped buttons.
bool IsButtonHeld(int button);
