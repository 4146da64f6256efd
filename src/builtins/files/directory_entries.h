// What the system's directory search tells about files. It works even for a file that another program has locked.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "base/text.h"

struct DirectoryEntry {
  std::wstring name;
  DWORD attributes;
  uint64_t size;
  FILETIME created, written, accessed;

  bool IsDirectory() const { return attributes & FILE_ATTRIBUTE_DIRECTORY; }
  bool IsDots() const { return name == L"." || name == L".."; }
};

// The search is over when this returns, so the caller may change the directory without meeting its own work.
std::vector<DirectoryEntry> FindEntries(CText<wchar_t> mask);
std::optional<DirectoryEntry> FindFirstEntry(CText<wchar_t> mask);
