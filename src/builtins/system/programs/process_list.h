// The processes that are running.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/diagnostics/error_info.h"

struct ProcessEntry {
  DWORD id;
  std::wstring name;  // of the program file, without ".exe"; any other extension stays
};
using ProcessList = std::vector<ProcessEntry>;

// From the performance data or, where that knows no processes, from a snapshot of the system. Nothing when neither
// can be had. Failed calls are recorded as `tell` says; the error word is left alone.
std::optional<ProcessList> ListProcesses(BDS& bds, Tell tell);
