// Shortcut files.
#pragma once

#include <optional>
#include <string>

#include "core/bds.h"

struct Shortcut {
  std::wstring target;
  std::wstring rawTarget;  // with its environment variables not expanded
  std::wstring arguments, directory, description, iconFile;
  int showCommand = 0;
  int iconIndex = 0;
  WORD hotKey = 0;
};

enum class ShortcutKind { Link, Folder };

// Nothing, with the error word set, when the file cannot be loaded.
std::optional<Shortcut> ReadShortcut(BDS& bds, const std::wstring& file, ShortcutKind kind = ShortcutKind::Link);
