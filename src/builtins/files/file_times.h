// Time stamps of files. Scripts see them in local time.
#pragma once

#include <string>

#include "builtins/files/directory_entries.h"
#include "core/bds.h"

// The stamp as a date-time text, with as many digits in the year as the setting asks for.
std::string FormatFileTimeYmdHms(const BDS& bds, FILETIME stamp);

// The stamp in the user's regional format.
std::string FileDateTimeText(FILETIME stamp);

// Whether the first was last written at least a millisecond before the second. False when either is missing.
bool IsOlder(const DirectoryEntry& first, const DirectoryEntry& second);
bool IsOlderFile(CText<wchar_t> first, CText<wchar_t> second);
