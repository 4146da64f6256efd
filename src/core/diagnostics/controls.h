// Texts of dialog controls: reading and setting them, fitting paths into them, and the captions of ButtonNames.
#pragma once

#include <string>
#include <string_view>

#include "core/bds.h"

// The captions of OK and Cancel that ButtonNames has chosen for the next dialog. Every run starts without any.
struct ButtonCaptions : AreaState {
  static constexpr size_t kMaxLength = 24;

  // An empty caption leaves the button its own. Both are empty afterwards.
  std::array<std::wstring, 2> Take() { return std::exchange(pending, {}); }

  std::array<std::wstring, 2> pending;
};

// Gives OK and Cancel the pending captions, which this uses up, or else the standard ones.
void SetDlgButtonNames(BDS& bds, HWND dialog);

// The whole text of a window or control.
std::wstring WindowText(HWND window);

void SetControlText(HWND dialog, int id, std::string_view text);

// Replaces the middle of the text with "..." until it fits the control's width. False, with the text unchanged, when
// it cannot be made to fit.
bool FitPathToControl(HWND control, std::wstring& text);
