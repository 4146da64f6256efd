#include "core/diagnostics/trace.h"

#include "base/dates.h"
#include "base/file_io.h"
#include "base/paths.h"
#include "base/program_trust.h"
#include "base/version_info.h"
#include "base/windows_version.h"
#include "core/diagnostics/message_texts.h"
#include "core/diagnostics/statement_text.h"
#include "core/hooks.h"
#include "core/language/functions.h"

namespace {

constexpr int kHostVersionId = kFirstHostId + 1;
constexpr size_t kMaxHostVersion = 40;

struct TraceClock : AreaState {
  std::optional<DWORD> startTick;  // of the first entry
};

std::string Line(std::string text) { return text += "\r\n"; }
// Entries are set apart by an empty line.
std::string Paragraph(std::string text) { return "\r\n" + Line(std::move(text)); }

std::string Now() { return TimeDateText(MessageText(Message::WeekdayNames)); }

std::string Elapsed(BDS& bds) {
  if (bds.settings.traceOptionBits & kTraceWithoutTimes) return {};
  return Format("(%lu) ", GetTickCount() - *bds.State<TraceClock>().startTick);
}

std::string ErrorModeText(const BDS& bds) {
  constexpr const char* kNames[] = {"@OFF", "@CANCEL", "@NOTIFY"};
  return std::string("ErrorMode: ") + kNames[static_cast<int>(bds.errors.mode)];
}

// ---- The header ----

std::string HostLine(BDS& bds) {
  const Restorer pending(bds.error, Message::None);
  const Restorer errors(bds.errors);
  bds.errors.mode = ErrorMode::Off;
  Value version(bds);
  CallExtenderFunction(bds, kHostVersionId, version);
  if (!Is(version, ORN_STRING)) return bds.host.productName;
  return (bds.host.productName + ' ').append(Truncated(version.Text<char>(), kMaxHostVersion));
}

std::string PlatformLine() {
  const OSVERSIONINFOEXA version = WindowsVersion();
  const std::string servicePack(TrimLeft<char>(version.szCSDVersion));
  return Format("Windows platform: NT, version: %lu.%lu, build: %lu", version.dwMajorVersion, version.dwMinorVersion,
                version.dwBuildNumber) +
         (servicePack.empty() ? "" : " (" + servicePack + ')');
}

std::string PerformanceCounterWarning() {
  constexpr char kKey[] = R"(SYSTEM\CurrentControlSet\Services\PerfProc\Performance)";
  constexpr char kValue[] = "Disable Performance Counters";
  DWORD disabled = 0;
  DWORD size = sizeof disabled;
  RegGetValueA(HKEY_LOCAL_MACHINE, kKey, kValue, RRF_RT_REG_DWORD, nullptr, &disabled, &size);
  if (disabled != 1) return {};
  return Line(Format(R"(Performance counters are disabled (HKEY_LOCAL_MACHINE\%s[%s]))", kKey, kValue));
}

std::string TrustLines(const BDS& bds) {
  constexpr const char* kLevels[] = {"Unsupported Platform", "Standard User or Disabled", "Elevated",
                                     "Admin Not Elevated"};
  const std::wstring program = ModuleFileName(reinterpret_cast<HMODULE>(bds.host.value));
  std::string text = Line(Format("Valid Code Signature: %s", VerifyFileTrust(program) ? "Yes" : "No"));
  if (const std::string manifest = ReadManifestResource(program); RequestsExecutionLevel(manifest)) {
    text += "UAC Manifest Settings:";
    for (const char* name : {"level", "uiAccess"}) {
      if (const auto value = ExecutionLevelAttribute(manifest, name))
        text += Format(" %s=\"", name).append(*value) + '"';
    }
    text += "\r\n";
  }
  const size_t level = UacElevationLevel();
  return text + Line(Format("UAC Elevation Level: %s", level < std::size(kLevels) ? kLevels[level] : "<Unknown>"));
}

// True when the trace had not begun yet.
bool WriteHeaderOnce(BDS& bds, Message title = Message::DebugInitialized) {
  auto& startTick = bds.State<TraceClock>().startTick;
  if (startTick) return false;
  startTick = GetTickCount();
  if (title == Message::DebugInitialized) SetPendingLine(bds, MessageText(title));
  WriteTrace(bds, Paragraph(std::string(60, '*')) + Paragraph(MessageText(title)));
  TraceEnvironment(bds);
  return true;
}

// ---- The parts of an entry ----

std::string AboutFunction(const BDS& bds, Message what) {
  return MessageText(what) + " (" + FunctionName(bds, bds.place.function) + ')';
}

std::string FunctionHeader(BDS& bds) {
  if (bds.place.function < 0 || std::exchange(bds.tracedFunction, bds.place.function) == bds.place.function) return {};
  return Paragraph("--- " + Elapsed(bds) + AboutFunction(bds, Message::InUdf) + " ---") + Line(Now()) + "\r\n";
}

std::string LineEntry(BDS& bds, std::string_view suffix = {}) {
  if (!bds.pendingLine) return {};
  const LastStatement& last = bds.last;
  const bool returns = (last.kind == StatementKind::Function || last.kind == StatementKind::Call) && !last.outcome;
  const std::string start = returns ? "\r\n" : Paragraph(*bds.pendingLine) + Elapsed(bds);
  return start + Line(StatementText(bds, ValueTypes::Shown).append(suffix));
}

std::string ErrorEntry(const BDS& bds, Fate fate) {
  const auto error = StatementError(bds, fate);
  if (!error || (fate == Fate::Suppressed && bds.last.error == Message::ReportedInFunction)) return {};
  return Paragraph(error->text.empty() ? error->headline : error->headline + " (" + error->text + ')');
}

std::string WholeEntry(BDS& bds, Fate fate) {
  const std::string header = FunctionHeader(bds);
  const std::string error = ErrorEntry(bds, fate);
  return header + LineEntry(bds) + error;
}

std::string EndBlock(const BDS& bds, Ending ending) {
  if (bds.place.function >= 0) return Paragraph("--- " + AboutFunction(bds, Message::LeavingUdf) + " ---");
  std::string text;
  if (ending == Ending::WithOpenStructures) text += Paragraph("********** Warning: Structure level not 0 **********");
  if (ending != Ending::Stopped) text += Paragraph("--- " + MessageText(Message::NormalTermination) + " ---");
  return text + Paragraph(EndOfJobLine());
}

}  // namespace

void WriteTrace(BDS& bds, std::string_view text) {
  if (text.empty() || !HasTraceFile(bds)) return;
  const LastErrorKeeper keeper;
  const std::string& target = bds.symbols.Name(bds.traceFile);
  if (target == kTraceToDebugger) return OutputDebugStringA(std::string(text).c_str());
  AppendToFile(Widen(target), text);
}

void SetPendingLine(BDS& bds, std::string_view line) { bds.pendingLine = std::make_shared<const std::string>(line); }

void TraceStatement(BDS& bds) {
  if (!WriteHeaderOnce(bds)) WriteTrace(bds, WholeEntry(bds, Fate::Suppressed));
}

void TraceErrorDump(BDS& bds) {
  if (!WriteHeaderOnce(bds, Message::ErrorDumpInitialized)) WriteTrace(bds, WholeEntry(bds, Fate::Terminal));
}

void TraceEnding(BDS& bds, Ending ending) {
  if (WriteHeaderOnce(bds)) return;
  // A text that runs to its end has survived any error of its last line.
  const std::string entry = WholeEntry(bds, ending == Ending::Stopped ? Fate::Terminal : Fate::Suppressed);
  WriteTrace(bds, entry + EndBlock(bds, ending));
}

void TraceCrossing(BDS& bds, std::string_view name) {
  if (WriteHeaderOnce(bds)) return;
  WriteTrace(bds, LineEntry(bds, " (" + std::string(name) + ')') + ErrorEntry(bds, Fate::Suppressed));
}

void TraceErrorMode(BDS& bds) {
  if (!WriteHeaderOnce(bds)) WriteTrace(bds, Paragraph("********** " + ErrorModeText(bds) + " **********"));
}

void TraceMessage(BDS& bds, Message message) {
  if (!WriteHeaderOnce(bds)) WriteTrace(bds, Paragraph(MessageText(message)));
}

void TraceEnvironment(BDS& bds) {
  if (!HasTraceFile(bds)) return;
  const std::string rule = Line(std::string(30, '='));
  std::string text = rule + Line(Now()) + Line(HostLine(bds)) + Line("ORN DLL " + MessageText(Message::EngineVersion));
  if (!bds.ScriptFileName().empty()) text += Line(bds.ScriptFileName());
  text += Line(PlatformLine()) + Line(ErrorModeText(bds)) + PerformanceCounterWarning() + TrustLines(bds);
  WriteTrace(bds, text + rule);
}

void TraceExtenderLoaded(BDS& bds, std::wstring_view path) {
  if (!TracesLines(bds)) return;
  const std::string version = Narrow(FileVerInfo(path, L"", L"#FileVersion").value_or(L""));
  WriteTrace(bds, Line(Format("----- Extender loaded: %s (file version: %s)", Narrow(path).c_str(),
                              version.empty() || version == "NONE" ? "???" : version.c_str())));
}
