// DebugTrace, which switches the trace and writes comments and dumps into it.
#include "base/number_text.h"
#include "base/paths.h"
#include "core/diagnostics/dumps.h"
#include "core/diagnostics/trace.h"
#include "core/language/call.h"

namespace {

CText<char> Parameter(const Call& call) { return call.Text<char>(2); }

// The full path, so that the trace stays in one file when the script changes its directory.
void UseFile(BDS& bds, std::string_view name) {
  const bool isPath = !name.empty() && name != kTraceToDebugger;
  bds.traceFile = bds.symbols.Intern(isPath ? Narrow(ExpandFullName(Widen(name))) : std::string(name));
}

void DeleteTraceFile(const BDS& bds) {
  const std::string& name = bds.symbols.Name(bds.traceFile);
  if (name != kTraceToDebugger) DeleteFileW(Widen(name).c_str());
}

enum class OldTrace { Keep, Delete };

template <OldTrace Old>
void ChooseFile(Call& call) {
  if (Parameter(call).empty()) return call.Fail(Message::DebugTraceNeedsFile);
  UseFile(call.bds, Parameter(call));
  if (Old == OldTrace::Delete) DeleteTraceFile(call.bds);
}

template <OldTrace Old>
void TraceLines(Call& call) {
  if (!Parameter(call).empty()) UseFile(call.bds, Parameter(call));
  if (!HasTraceFile(call.bds)) return call.Fail(Message::DebugTraceNeedsFile);
  if (Old == OldTrace::Delete) DeleteTraceFile(call.bds);
  call.bds.traceMode = kTraceLines;
}

void TraceFailures(Call& call) {
  UseFile(call.bds, Parameter(call));
  call.bds.traceMode = kTraceFailures;
}

void Stop(Call& call) { call.bds.traceMode = kTraceOff; }

void Reset(Call& call) {
  Stop(call);
  call.bds.settings.traceOptionBits = 0;
  UseFile(call.bds, Parameter(call));
}

void ResumeCallersMode(Call& call) {
  if (call.bds.caller && call.bds.traceMode == kTraceOff) call.bds.traceMode = call.bds.savedTraceMode;
}

template <TraceOption Option>
void SetOption(Call& call) {
  int& bits = call.bds.settings.traceOptionBits;
  bits = TextToInt(Parameter(call)) != 0 ? bits | Option : bits & ~Option;
}

void Comment(Call& call) { WriteTrace(call.bds, std::string(Parameter(call)) + "\r\n"); }

void FramedComment(Call& call) {
  const std::string frame = std::string(80, '$') + "\r\n";
  WriteTrace(call.bds, frame + std::string(Parameter(call)) + "\r\n" + frame);
}

template <BuiltinHandler Write>
void WhileTracing(Call& call) {
  if (TracesLines(call.bds)) Write(call);
}

template <void (*Write)(BDS&)>
void Dump(Call& call) {
  if (HasTraceFile(call.bds)) Write(call.bds);
}

void InternalInfo(Call& call) { DumpInternalInfo(call.bds, Parameter(call), TextToInt(call.Text<char>(3))); }

void AskOnly(Call&) {}

struct Request {
  int number;
  BuiltinHandler handler;
};

constexpr Request kRequests[] = {
    {-1, AskOnly},
    {0, Stop},
    {1, TraceLines<OldTrace::Keep>},
    {2, TraceFailures},
    {3, WhileTracing<Comment>},
    {4, WhileTracing<FramedComment>},
    {10, TraceLines<OldTrace::Delete>},
    {22, ResumeCallersMode},
    {100, ChooseFile<OldTrace::Keep>},
    {101, ChooseFile<OldTrace::Delete>},
    {102, SetOption<kTraceErrorDumps>},
    {103, SetOption<kTraceLookups>},
    {104, SetOption<kTraceWithoutTimes>},
    {200, Reset},
    {203, Comment},
    {204, FramedComment},
    {205, Dump<DumpFunctionTable>},
    {206, Dump<DumpVariableTable>},
    {207, Dump<DumpStructureStack>},
    {208, Dump<TraceEnvironment>},
    {277, InternalInfo},
};

void DebugTrace(Call& call) {
  const auto request = std::ranges::find(kRequests, call.Int(1), &Request::number);
  if (request == std::end(kRequests)) return call.Fail(Message::InvalidRequestNumber);
  const bool wasOn = call.bds.traceMode != kTraceOff;
  request->handler(call);
  call.Return(wasOn && !call.bds.Failed());
}

const BuiltinGroup kTraceBuiltins = {{Keyword::DebugTrace, DebugTrace}};

}  // namespace
