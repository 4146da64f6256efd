// The names of keys in hot keys, as WaitForKey, shortcuts, dialog menus and menu files write them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// A key with its modifiers. The low byte is a virtual-key code, or an upper-case character.
using KeySpec = uint16_t;
constexpr KeySpec kKeySpecKey = 0x00FF;
constexpr KeySpec kKeySpecVirtual = 0x1000;  // the key types no character
constexpr KeySpec kKeySpecAlt = 0x2000;
constexpr KeySpec kKeySpecCtrl = 0x4000;
constexpr KeySpec kKeySpecShift = 0x8000;
constexpr KeySpec kKeySpecModifiers = kKeySpecAlt | kKeySpecCtrl | kKeySpecShift;

// The modifier that "!", "^" or "+" stands for; 0 for any other character.
constexpr KeySpec KeySpecModifier(wchar_t prefix) {
  return prefix == '!' ? kKeySpecAlt : prefix == '^' ? kKeySpecCtrl : prefix == '+' ? kKeySpecShift : 0;
}

// The key of a name that stood in braces, in any case.
std::optional<KeySpec> FindKeyByName(std::string_view name);
// The first name of a virtual key; empty when it has none.
std::string_view NameOfKey(uint8_t virtualKey);
