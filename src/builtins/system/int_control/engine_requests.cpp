// The IntControl requests that concern the engine itself: its diagnostics, its log and its link to the host.
#include "base/file_io.h"
#include "builtins/data/binary_buffers.h"
#include "builtins/system/int_control/int_control.h"
#include "core/diagnostics/boxes.h"
#include "core/diagnostics/dumps.h"
#include "core/diagnostics/message_texts.h"
#include "core/diagnostics/modal.h"
#include "core/diagnostics/statistics.h"
#include "core/diagnostics/trace.h"
#include "core/script/intake.h"
#include "core/script/nested_run.h"
#include "core/values/variables.h"
#include "orn/encoded_script.h"

namespace {

constexpr size_t kMaxKeptText = 255;
constexpr size_t kMaxFileName = 259;

// Scripts write "0" for a parameter that they do not use.
bool IsGiven(std::string_view text) { return !text.empty() && text != "0"; }

void ShowParameters(IntControlCall& request) {
  BDS& bds = request.bds;
  const InputUnblocked unblocked(bds);
  ShowLongMessage(bds, bds.host.window, request.Text(2), request.Text(1), MB_SETFOREGROUND);
  ShowLongMessage(bds, bds.host.window, request.Text(4), request.Text(3), MB_SETFOREGROUND);
}

void EchoLines(IntControlCall& request) {
  request.Answer(std::exchange(request.bds.settings.echoLinesToDebugger, request.Int(1) != 0));
}

void EndThroughHost(IntControlCall& request) {
  Value ignored(request.bds);
  CallExtenderFunction(request.bds, kFirstHostId, ignored);
  request.Fail(Message::EndedByHost);
}

void SetRunControl(IntControlCall& request) {
  constexpr int kCloseModeBits = 3, kRefuseWithText = 2;
  Settings& settings = request.bds.settings;
  // The answer is one character, even for a value above 9.
  request.Answer(std::string(1, static_cast<char>('0' + Byte(static_cast<char>(settings.runControlBits)))));
  settings.runControlBits = request.Int(1);
  if ((request.Int(1) & kCloseModeBits) == kRefuseWithText && IsGiven(request.Text(2))) {
    settings.hostKeptText = Truncated(request.Text(2), kMaxKeptText);
  }
}

bool AsksForNotice(const IntControlCall& request) {
  return std::ranges::all_of(std::array{1, 2, 3, 4},
                             [&](int i) { return request.Text(i).starts_with(static_cast<char>('0' + i)); });
}

void DumpStringHeap(const BDS& bds, std::string_view name) {
  if (const UniqueHandle file = OpenForWriting(Widen(name), CREATE_ALWAYS)) {
    WriteAll(file.Get(), {bds.heap.Address(0), bds.heap.CommittedBytes()});
  }
}

// Runs the data of a binary buffer like a called file. The answer is the value of its Return, with its own type.
void RunBuffer(IntControlCall& request) {
  BDS& bds = request.bds;
  const BinBufSlot* buffer = FindBinBuf(bds, request.Int(2));
  if (!buffer || !buffer->bytes) return request.Fail(Message::BadBinaryHandle);
  std::string text(buffer->Data());
  if (OrnIsEncodedForm(text[0])) {
    DecodeScriptBuffer(bds, text);
    return;
  }
  text.resize(UpToTerminator<char>(text).size());
  NormalizeLineEnds(text);
  ScriptText script(text);
  const Restorer outerNesting(bds.run.callNesting, bds.run.callNesting + 1);
  NestedRun nested(bds, FrameTag::Call, CallKind::Script, NestedRun::Handlers::Keep);
  if (nested) nested.Run(script, request.call.Result());
}

void Diagnose(IntControlCall& request) {
  constexpr int kDumpHeap = 6666, kRunBuffer = 7777;
  BDS& bds = request.bds;
  auto& words = bds.settings.engineDebugWords;
  const int form = request.Int(1);
  if (AsksForNotice(request)) {
    EngineMessageBox(bds, bds.host.window, MessageText(Message::OrnVersion) + ' ' + MessageText(Message::EngineVersion),
                     MessageText(Message::EngineTitle));
  } else if (form == kDumpHeap) {
    DumpStringHeap(bds, request.Text(2));
  } else if (form == kRunBuffer) {
    RunBuffer(request);
  } else if (form >= 0 && form < std::ssize(words)) {
    words[form] = request.Int(2);
  }
}

void ReloadMessages(IntControlCall&) { ReloadMessageLanguage(); }

std::string SystemMessage(DWORD code) {
  UniqueLocal<char> text;
  FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 code, 0, reinterpret_cast<char*>(text.Receive()), 0, nullptr);
  return text ? text.Get() : "";
}

void ErrorText(IntControlCall& request) {
  constexpr int kLatest = -1;
  const int number = request.Int(1);
  if (request.Int(2) == 1) return request.Answer(SystemMessage(number == kLatest ? GetLastError() : number));
  if (number == kLatest) return request.Answer(request.bds.errors.extenderErrorText);
  request.Answer(std::in_range<uint16_t>(number) ? MessageText(static_cast<Message>(number)) : "");
}

void SetLogMode(IntControlCall& request) {
  request.Exchange(request.bds.settings.logMode, 0, 1);
  if (!request.Text(2).empty()) request.bds.settings.logFileName = Truncated(request.Text(2), kMaxFileName);
}

void SetSupportPage(IntControlCall& request) {
  request.Exchange(request.bds.settings.webHelpOption, 0, 1);
  if (IsGiven(request.Text(2))) request.bds.settings.webHelpAddress = Truncated(request.Text(2), kMaxKeptText);
}

void DumpIntoTrace(IntControlCall& request) {
  enum { kFunctions = 1, kLookups, kVariables };
  BDS& bds = request.bds;
  const int what = request.Int(1);
  if (what == kLookups && (request.Int(2) == 0 || request.Int(2) == 1)) {
    int& bits = bds.settings.traceOptionBits;
    bits = request.Int(2) ? bits | kTraceLookups : bits & ~kTraceLookups;
  } else if (what == kFunctions && TracesLines(bds)) {
    DumpFunctionTable(bds);
  } else if (what == kVariables && TracesLines(bds)) {
    DumpVariableTable(bds);
  } else {
    request.Answer("0");
  }
}

void Statistics(IntControlCall& request) {
  const auto report = EngineStatsReport(request.bds, request.Int(1), request.Int(2), ReportForm::Bare);
  request.Answer(report.value_or("0"));
  if (!report) request.Fail(Message::IntControl77InvalidRequest);
}

void KeepNumber(IntControlCall& request) { request.Exchange(request.bds.settings.intControl85Value, 0, 2); }

void VariableText(IntControlCall& request) {
  request.Answer(GetVariableText(request.bds, request.Text(1)).value_or(""));
}

void LargestHeapBlock(IntControlCall& request) {
  StringHeap& heap = request.bds.heap;
  const Restorer noError(request.bds.error);
  int size = 0;
  for (int step = 32768; step > 0; step /= 2) {
    const uint64_t block = heap.Allocate(size + step);
    if (!block) continue;
    size += step;
    std::fill_n(heap.Address(block), size, *request.Text(1).c_str());
    heap.Free(block);
  }
  request.Answer(size);
}

void DoNothing(IntControlCall&) {}

const IntControlGroup kEngineRequests = {
    {1, ShowParameters},  {7, EchoLines},   {8, EndThroughHost}, {12, SetRunControl},    {13, Diagnose},
    {26, ReloadMessages}, {34, ErrorText},  {38, SetLogMode},    {50, SetSupportPage},   {71, DumpIntoTrace},
    {77, Statistics},     {85, KeepNumber}, {89, VariableText},  {90, LargestHeapBlock}, {101, DoNothing},
};

}  // namespace
