// The title lines of a menu file:  [_][|]caption[\hot key][;status text]
#pragma once

#include <optional>
#include <string>

#include "base/key_names.h"
#include "dialogs/host_menus/menu_outline.h"

struct MenuTitle {
  explicit MenuTitle(const MenuEntry& entry);

  // What follows the backslash.
  std::string_view Hotkey() const;
  KeySpec HotkeyWord() const;
  // The caption of a command with its hot key spelt out, behind a tab if that is wanted.
  std::string CommandCaption(bool withTab) const;

  bool separatorBefore = false;
  bool startsColumn = false;
  std::string_view text;  // the caption and the hot key
  std::optional<std::string_view> status;
};

enum class StatusKind : char { Command = 'M', Popup = 'P' };

// The script variable that holds an item's status text; `number` is a command's id or a popup's handle.
std::string StatusVariableName(StatusKind kind, int menuIndex, uintptr_t number);
