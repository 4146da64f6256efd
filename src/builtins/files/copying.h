#pragma once

#include <string>

enum class TargetUse { Replace, Append };

// Whether the target's drive has room for the source; true also when the drive does not tell. The target is a full
// name.
bool CopySpaceCheck(const std::wstring& source, const std::wstring& target, TargetUse use = TargetUse::Replace);
