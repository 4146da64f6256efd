#include "base/key_names.h"

#include "base/text.h"

namespace {

struct KeyName {
  std::string_view name;
  uint8_t virtualKey;
};

constexpr KeyName KeyNameTable[] = {
    {"BACKSPACE", VK_BACK},  {"BS", VK_BACK},
    {"CLEAR", VK_CLEAR},     {"DELETE", VK_DELETE},
    {"DEL", VK_DELETE},      {"DOWN", VK_DOWN},
    {"END", VK_END},         {"ENTER", VK_RETURN},
    {"ESCAPE", VK_ESCAPE},   {"ESC", VK_ESCAPE},
    {"HELP", VK_HELP},       {"HOME", VK_HOME},
    {"INSERT", VK_INSERT},   {"INS", VK_INSERT},
    {"LEFT", VK_LEFT},       {"PGDN", VK_NEXT},
    {"PGUP", VK_PRIOR},      {"PRTSC", VK_SNAPSHOT},
    {"RIGHT", VK_RIGHT},     {"TAB", VK_TAB},
    {"UP", VK_UP},           {"F1", VK_F1},
    {"F2", VK_F2},           {"F3", VK_F3},
    {"F4", VK_F4},           {"F5", VK_F5},
    {"F6", VK_F6},           {"F7", VK_F7},
    {"F8", VK_F8},           {"F9", VK_F9},
    {"F10", VK_F10},         {"F11", VK_F11},
    {"F12", VK_F12},         {"F13", VK_F13},
    {"F14", VK_F14},         {"F15", VK_F15},
    {"F16", VK_F16},         {"SPACE", VK_SPACE},
    {"SP", VK_SPACE},        {"NUMPAD0", VK_NUMPAD0},
    {"NUMPAD1", VK_NUMPAD1}, {"NUMPAD2", VK_NUMPAD2},
    {"NUMPAD3", VK_NUMPAD3}, {"NUMPAD4", VK_NUMPAD4},
    {"NUMPAD5", VK_NUMPAD5}, {"NUMPAD6", VK_NUMPAD6},
    {"NUMPAD7", VK_NUMPAD7}, {"NUMPAD8", VK_NUMPAD8},
    {"NUMPAD9", VK_NUMPAD9}, {"NUMPAD*", VK_MULTIPLY},
    {"NUMPAD+", VK_ADD},     {"NUMPAD-", VK_SUBTRACT},
    {"NUMPAD.", VK_DECIMAL}, {"NUMPAD/", VK_DIVIDE},
};

// Hot keys on these are recognised by the character that they type.
bool TypesCharacter(uint8_t key) { return key == VK_BACK || key == VK_RETURN || key == VK_ESCAPE || key == VK_SPACE; }

}  // namespace

std::optional<KeySpec> FindKeyByName(std::string_view name) {
  for (const auto& [known, key] : KeyNameTable) {
    if (EqualsNoCase(name, known)) return TypesCharacter(key) ? key : kKeySpecVirtual | key;
  }
  return std::nullopt;
}

std::string_view NameOfKey(uint8_t virtualKey) {
  for (const auto& [name, key] : KeyNameTable) {
    if (key == virtualKey) return name;
  }
  return {};
}
