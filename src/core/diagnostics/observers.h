// The moments at which a run shows itself to the trace and the debugger. Callers test bds.Observed() first, so that a
// run that nobody watches pays for nothing else.
#pragma once

#include <string_view>

#include "core/bds.h"

// Before the current line runs. False, with Cancel in the error word, when the user ends the run.
bool ObserveLine(BDS& bds);
// After it has run, with what it computed.
void ObserveOutcome(BDS& bds, Value&& value);
// After a line that ends its text: by Return, or as the error word says.
void ObserveLastLine(BDS& bds);
// After a text has run to its end.
void ObserveEndOfText(BDS& bds, bool structuresOpen);

// Around a function (kind Function) or a called file (kind Call), in the caller's context. When the user ends the run
// the error word becomes Cancel, and ObserveCall answers false.
bool ObserveCall(BDS& bds, StatementKind kind, std::string_view name, CallKind caller = CallKind::Script);
void ObserveReturn(BDS& bds, StatementKind kind, std::string_view name);

// Whether the tracing of keyword lookups, or their boxes, may have been asked for.
constexpr int kShowLookupRanges = 12;
inline bool WatchesLookups(const BDS& bds) {
  return bds.Observed() || bds.settings.engineDebugWords[0] == kShowLookupRanges;
}
void ObserveLookup(BDS& bds, std::string_view rest);
