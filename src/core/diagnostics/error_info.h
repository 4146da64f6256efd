// The additional error text: details that the error dialog shows on request and that handlers receive.
#pragma once

#include <string_view>

#include "core/bds.h"

void AddErrorInfo(BDS& bds, std::string_view text);
void AddErrorInfo(BDS& bds, std::wstring_view text);

// Fails with a hint for the script's author in the additional error text.
Failure Fail(BDS& bds, Message error, Message hint);

// Records a failed system call in the settings file and, on request, in the additional error text.
enum class Tell { SettingsFile, ErrorInfoToo };
void ReportLastError(BDS& bds, DWORD code, const char* call, Tell tell = Tell::SettingsFile);

// Records the thread's last error in both places and answers false. The error word is left alone.
inline bool ReportFailedCall(BDS& bds, const char* call) {
  ReportLastError(bds, GetLastError(), call, Tell::ErrorInfoToo);
  return false;
}

// Fails after recording the thread's last error, for the named call, in both places.
Failure FailCall(BDS& bds, const char* call, Message error);
