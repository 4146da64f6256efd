// The structure of a menu file. Building the menus and finding an item's code both read it from here, so they always
// agree on which command has which number.
#pragma once

#include <string_view>
#include <vector>

#include "core/message.h"

// A popup, or else a command. The views point into the file's text.
struct MenuEntry {
  size_t level;
  std::string_view line;      // without its indentation
  std::string_view nextLine;  // which can serve as the status text
  std::string_view code;
  bool isPopup = false;
};

struct MenuOutline {
  std::string_view initialCode;
  std::vector<MenuEntry> entries;  // in the file's order, up to a fault; the last one is then incomplete
  Message fault = Message::None;
  std::string_view faultyLine;
};

MenuOutline ReadMenuOutline(std::string_view text);
