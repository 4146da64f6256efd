#include "core/diagnostics/observers.h"

#include "base/number_text.h"
#include "core/diagnostics/boxes.h"
#include "core/diagnostics/debugger.h"
#include "core/diagnostics/dumps.h"
#include "core/diagnostics/trace.h"
#include "core/language/scanner.h"

namespace {

bool IsFailure(Message error) { return IsError(error) || IsAlreadyReported(error); }

void TraceLastLine(BDS& bds, Message error) {
  TraceEnding(bds, error == Message::None || error == Message::Exit ? Ending::Normal : Ending::Stopped);
  if (IsFailure(error) && error != Message::ReportedInFunction) {
    DumpStructureStack(bds);
    DumpSettingsFile(bds);
  }
  if (error == Message::UninitializedVariable) DumpFunctionTable(bds);
}

void DumpFailedLine(BDS& bds, Message error) {
  SetPendingLine(bds, bds.cursor.line);
  TraceErrorDump(bds);
  TraceEnding(bds, Ending::Stopped);
  if (error != Message::ReportedInFunction) DumpVariableTable(bds);
}

bool ObserveCrossing(BDS& bds, StatementKind kind, bool entering, std::string_view name) {
  const Restorer statementKind(bds.last.kind, kind);
  const Restorer outcome(bds.last.outcome, entering);
  if (TracesLines(bds)) TraceCrossing(bds, name);
  const bool goesOn = !bds.singleStep || DebugStep(bds, bds.cursor.line);
  bds.last.value.SetInt(0);
  return goesOn || FailUnlessFailed(bds, Message::Cancel);
}

void ShowLookupRange(BDS& bds, std::string_view rest) {
  const char first = LowerCase(rest.front());
  if (Byte(first) >= 0x80) return;
  const auto rowsBelow = [](int character) {
    return IntToText(
        std::ranges::count_if(kKeywordTable, [&](const KeywordEntry& row) { return row.name[0] < character; }));
  };
  EngineMessageBox(bds, bds.host.window, rowsBelow(first), "X'n'Y are:");
  EngineMessageBox(bds, bds.host.window, rowsBelow(first + 1), rest.substr(0, std::max<size_t>(WordLength(rest), 1)));
}

}  // namespace

bool ObserveLine(BDS& bds) {
  if (TracesLines(bds) && !bds.structures.IsSkipping()) {
    TraceStatement(bds);
    SetPendingLine(bds, bds.cursor.line);
  }
  // Remembered tokens would need no lookup.
  if (bds.settings.traceOptionBits & kTraceLookups) bds.cursor.cache = nullptr;
  const bool goesOn = !bds.singleStep || DebugStep(bds, bds.cursor.line);
  bds.last.value.SetInt(0);
  return goesOn || Fail(bds, Message::Cancel);
}

void ObserveOutcome(BDS& bds, Value&& value) {
  bds.last.value = std::move(value);
  // An ElseIf begins in a skipped region, where no line becomes the pending one.
  if (bds.last.kind == StatementKind::ElseIf && bds.last.outcome && TracesLines(bds)) {
    SetPendingLine(bds, bds.cursor.line);
  }
}

void ObserveLastLine(BDS& bds) {
  // A handler function that has passed the error on was the last to set it.
  const Message error = bds.last.error = bds.error;
  if (TracesLines(bds) && !(bds.settings.traceOptionBits & kTraceErrorDumps)) {
    TraceLastLine(bds, error);
  } else if (bds.traceMode != kTraceOff && HasTraceFile(bds) && IsFailure(error)) {
    DumpFailedLine(bds, error);
  }
  if (bds.singleStep && IsFailure(error) && bds.place.function < 0) DebugStep(bds, EndOfJobLine(), Fate::Terminal);
  bds.last.value.SetInt(0);
}

void ObserveEndOfText(BDS& bds, bool structuresOpen) {
  if (TracesLines(bds)) TraceEnding(bds, structuresOpen ? Ending::WithOpenStructures : Ending::Normal);
  if (bds.singleStep && bds.place.function < 0) DebugStep(bds, EndOfJobLine());
  bds.last.value.SetInt(0);
}

bool ObserveCall(BDS& bds, StatementKind kind, std::string_view name, CallKind caller) {
  if (TracesLines(bds) && caller == CallKind::DialogCallback) TraceMessage(bds, Message::DialogCallbackTriggered);
  if (TracesLines(bds) && caller == CallKind::ComEvent) TraceMessage(bds, Message::ComEventCallbackTriggered);
  const bool goesOn = ObserveCrossing(bds, kind, true, name);
  ForgetPreviousLine(bds);
  return goesOn;
}

void ObserveReturn(BDS& bds, StatementKind kind, std::string_view name) { ObserveCrossing(bds, kind, false, name); }

void ObserveLookup(BDS& bds, std::string_view rest) {
  if (TracesLines(bds) && (bds.settings.traceOptionBits & kTraceLookups)) DumpKeywordLookup(bds, rest);
  if (bds.settings.engineDebugWords[0] == kShowLookupRanges) ShowLookupRange(bds, rest);
}
