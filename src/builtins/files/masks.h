// File masks: which names a mask selects, and which name a source file gets under a target mask.
#pragma once

#include <string>
#include <string_view>

#include "core/bds.h"

// Whether the name part is "*" or "*.*".
bool MaskMatchesAll(std::wstring_view mask);

// Checks a bare name that the system's search found for a mask, by the rule that IntControl 91 chose. The search alone
// is too generous: it also matches short names, so that *.txt finds a.txtx.
bool MatchFileMask(const BDS& bds, const std::wstring& name, std::wstring_view mask);

// Turns a target that names a drive or a directory into a mask for all files in it.
std::wstring CopyFileSpec(std::wstring_view target);

// The name that a copy, move or rename gives to the source.
std::wstring MapFileName(std::wstring_view source, std::wstring_view target);
