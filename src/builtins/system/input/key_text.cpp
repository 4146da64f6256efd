#include "builtins/system/input/key_text.h"

#include "base/key_names.h"
#include "base/number_text.h"
#include "base/text.h"
#include "builtins/system/input/held_input.h"

namespace {

// The names that SendKey knows beside those of hot keys and modifiers.
constexpr std::pair<std::string_view, uint8_t> kFurtherKeyNames[] = {
    {"CANCEL", VK_CANCEL},     {"CAPSLOCK", VK_CAPITAL}, {"MENU", VK_MENU}, {"NUMLOCK", VK_NUMLOCK},
    {"NUMPAD~", kKeypadEnter}, {"PAUSE", VK_PAUSE},      {"XYZ", 0xFF},
};

const ModifierKey* FindModifier(std::string_view name) {
  for (const ModifierKey& modifier : kModifierKeys) {
    if (EqualsNoCase(name, modifier.name)) return &modifier;
  }
  return nullptr;
}

std::optional<uint8_t> FindKey(std::string_view name) {
  if (const auto spec = FindKeyByName(name)) return *spec & kKeySpecKey;
  if (const ModifierKey* modifier = FindModifier(name)) return modifier->key;
  for (const auto& [known, key] : kFurtherKeyNames) {
    if (EqualsNoCase(name, known)) return key;
  }
  return std::nullopt;
}

// "*LALT" and the like; those without a side have their prefix characters. 0 for any other name.
uint16_t HeldModifier(std::string_view name) {
  const ModifierKey* modifier = name.starts_with('*') ? FindModifier(name.substr(1)) : nullptr;
  return modifier ? modifier->bit & ~(kShift | kCtrl | kAlt) : 0;
}

uint16_t PrefixModifier(wchar_t c) { return c == '!' ? kAlt : c == '+' ? kShift : c == '^' ? kCtrl : 0; }

KeyItem CharacterItem(wchar_t character, uint16_t modifiers, int count) {
  const SHORT scan = VkKeyScanW(character);
  if (scan == -1) return {.modifiers = modifiers, .character = character, .count = count};
  return {.modifiers = static_cast<uint16_t>(modifiers | HIBYTE(scan)), .key = LOBYTE(scan), .count = count};
}

struct Group {
  std::wstring_view name;
  int count = 1;
};

// Takes what follows a "{" off the text, up to and including its "}".
std::optional<Group> TakeGroup(std::wstring_view& text) {
  const bool oneCharacter = text.size() >= 2 && text[1] == '}';
  const size_t end = oneCharacter ? 1 : text.find('}');
  if (end == text.npos) return std::nullopt;
  const std::wstring_view inside = text.substr(0, end);
  text.remove_prefix(end + 1);

  const size_t blank = inside.find(' ');
  if (oneCharacter || blank == inside.npos) return Group{inside};
  return Group{inside.substr(0, blank), TextToInt(inside.substr(blank))};
}

}  // namespace

std::optional<KeyItem> ParseSendKeyString(std::wstring_view& text) {
  uint16_t modifiers = 0;
  while (!text.empty()) {
    const wchar_t first = text.front();
    text.remove_prefix(1);
    if (const uint16_t prefix = PrefixModifier(first)) {
      modifiers |= prefix;
      continue;
    }
    if (first == '~') return KeyItem{.modifiers = modifiers, .key = VK_RETURN, .count = 1};
    if (first != '{') return CharacterItem(first, modifiers, 1);

    const auto group = TakeGroup(text);
    if (!group) return std::nullopt;
    if (group->name.size() == 1) return CharacterItem(group->name.front(), modifiers, group->count);
    const std::string name = Narrow(group->name);
    if (const auto key = FindKey(name)) return KeyItem{.modifiers = modifiers, .key = *key, .count = group->count};
    const uint16_t held = HeldModifier(name);
    if (!held) return std::nullopt;
    modifiers |= held;
  }
  return KeyItem{};
}
