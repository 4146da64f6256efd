// The entries that DebugTrace writes. Each opens the trace file anew, so that the file is whole whenever the run stops.
#pragma once

#include <string_view>

#include "core/bds.h"

// Bits of Settings::traceOptionBits.
enum TraceOption { kTraceWithoutTimes = 1, kTraceErrorDumps = 2, kTraceLookups = 4 };

// The trace file's name that stands for the system's debugger output.
constexpr std::string_view kTraceToDebugger = "*DEBUGDATA*";

inline bool HasTraceFile(const BDS& bds) { return bds.traceFile != Symbol::None; }
inline bool TracesLines(const BDS& bds) { return bds.traceMode == kTraceLines && HasTraceFile(bds); }

// Does nothing without a trace file.
void WriteTrace(BDS& bds, std::string_view text);

// A line's entry is written when the next line starts, for only then is its outcome known.
void SetPendingLine(BDS& bds, std::string_view line);

// The following write nothing but the trace's header when they are the instance's first entry.

// The entry of the pending line.
void TraceStatement(BDS& bds);
// The same as the first part of an error dump.
void TraceErrorDump(BDS& bds);
// The same for the line that ends a run or a function.
enum class Ending { Normal, WithOpenStructures, Stopped };
void TraceEnding(BDS& bds, Ending ending);
// Entering or leaving the function or the script file of that name.
void TraceCrossing(BDS& bds, std::string_view name);

void TraceErrorMode(BDS& bds);
void TraceMessage(BDS& bds, Message message);

// The description of the host and the system that the header holds.
void TraceEnvironment(BDS& bds);
// Does nothing unless lines are being traced.
void TraceExtenderLoaded(BDS& bds, std::wstring_view path);
