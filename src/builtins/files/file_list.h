// File lists: names and masks separated by tabs, vertical bars or the delimiter of IntControl 29.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/bds.h"

// Empty items are left out.
std::vector<std::wstring> SplitFileList(const BDS& bds, std::wstring_view list);

// Gets the full name of one file. To stop the list it sets the error word and answers false.
using FileItemCallback = std::function<bool(const std::wstring& fullName)>;

struct FileListRules {
  bool skipMissing = false;  // else a mask must match something, and a plain name is passed on even when it is missing
  bool refuseWildcards = false;
};

// Calls back for each plain name and for each file, but no directory, that a mask selects. False, with the error word
// set, when the list was stopped.
bool ProcessFileList(BDS& bds, std::wstring_view list, FileListRules rules, const FileItemCallback& callback);
