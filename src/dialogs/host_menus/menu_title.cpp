#include "dialogs/host_menus/menu_title.h"

#include "base/text.h"

namespace {

constexpr size_t kMaxTitleLength = 38;

bool TakeMark(std::string_view& text, char mark) {
  const bool found = text.starts_with(mark);
  text.remove_prefix(found);
  return found;
}

// With Ctrl, only "@" and the letters type a character.
KeySpec CharacterKey(char character, KeySpec modifiers) {
  const KeySpec key = Byte(UpperCase(character));
  return modifiers & kKeySpecCtrl && (key < '@' || key > 'Z') ? key | kKeySpecVirtual : key;
}

}  // namespace

MenuTitle::MenuTitle(const MenuEntry& entry) {
  std::string_view line = entry.line;
  separatorBefore = TakeMark(line, '_');
  startsColumn = TakeMark(line, '|');
  const size_t semicolon = line.find(';');
  text = TrimRight(Truncated(line.substr(0, semicolon), kMaxTitleLength));
  if (semicolon == line.npos) return;
  const std::string_view rest = line.substr(semicolon + 1);
  status = rest == "^" ? entry.nextLine : Trim(rest);
}

std::string_view MenuTitle::Hotkey() const {
  const size_t backslash = FindFirstOf(text, "\\");
  return backslash == text.npos ? "" : text.substr(backslash + 1);
}

KeySpec MenuTitle::HotkeyWord() const {
  std::string written(Hotkey());
  std::erase_if(written, IsBlank);
  std::string_view key = written;
  KeySpec modifiers = 0;
  for (; !key.empty() && KeySpecModifier(key.front()); key.remove_prefix(1)) modifiers |= KeySpecModifier(key.front());
  if (modifiers & kKeySpecAlt) modifiers |= kKeySpecVirtual;
  key = TakeMark(key, '{') ? key.substr(0, key.find('}', 1)) : key.substr(0, 1);
  return modifiers | (key.size() == 1 ? CharacterKey(key.front(), modifiers) : FindKeyByName(key).value_or(0));
}

std::string MenuTitle::CommandCaption(bool withTab) const {
  std::string caption(text.substr(0, FindFirstOf(text, "\\")));
  std::ranges::replace(caption, '\t', ' ');
  if (withTab && !Hotkey().empty()) caption += '\t';
  bool inName = false;
  for (const char c : Hotkey()) {
    inName |= c == '{';
    const KeySpec modifier = inName ? 0 : KeySpecModifier(c);
    if (!modifier) caption += c;
    if (modifier) caption += modifier == kKeySpecAlt ? "Alt+" : modifier == kKeySpecCtrl ? "Ctrl+" : "Shift+";
  }
  return caption;
}

std::string StatusVariableName(StatusKind kind, int menuIndex, uintptr_t number) {
  return Format("%%%c%c%u", static_cast<char>(kind), 'A' + menuIndex, static_cast<uint32_t>(number));
}
