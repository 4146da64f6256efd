// The notation of SendKey: characters, "~" for Enter, the prefixes "!", "+" and "^", and groups in braces.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string_view>

// The first three bits are those in which VkKeyScan reports a character's shift state.
enum Modifier : uint16_t {
  kShift = 0x1,
  kCtrl = 0x2,
  kAlt = 0x4,
  kLeftAlt = 0x8,
  kRightAlt = 0x10,
  kLeftCtrl = 0x20,
  kRightCtrl = 0x40,
  kLeftShift = 0x80,
  kRightShift = 0x100,
  kLeftWindows = 0x200,
  kRightWindows = 0x400,
  kApplications = 0x800,
  kAnyAlt = kAlt | kLeftAlt | kRightAlt,
};

struct ModifierKey {
  Modifier bit;
  uint8_t key;
  std::string_view name;
};

// In the order in which they are pressed.
inline constexpr ModifierKey kModifierKeys[] = {
    {kShift, VK_SHIFT, "SHIFT"},     {kLeftShift, VK_LSHIFT, "LSHIFT"},    {kRightShift, VK_RSHIFT, "RSHIFT"},
    {kCtrl, VK_CONTROL, "CTRL"},     {kLeftCtrl, VK_LCONTROL, "LCONTROL"}, {kRightCtrl, VK_RCONTROL, "RCONTROL"},
    {kLeftWindows, VK_LWIN, "LWIN"}, {kRightWindows, VK_RWIN, "RWIN"},     {kApplications, VK_APPS, "APPS"},
    {kAlt, VK_MENU, "ALT"},          {kLeftAlt, VK_LMENU, "LALT"},         {kRightAlt, VK_RMENU, "RALT"},
};

// One key with the modifiers that are held around it.
struct KeyItem {
  uint16_t modifiers = 0;
  uint8_t key = 0;
  wchar_t character = 0;  // in place of the key, when the keyboard layout has none for it
  int count = 0;
};

// Takes the next item off the text; nothing for a malformed group. Prefixes at the end of the text give the count 0.
std::optional<KeyItem> ParseSendKeyString(std::wstring_view& text);
