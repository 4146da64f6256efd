#include "support/test_host.h"

#include <cstring>
#include <set>
#include <span>

#include "base/owners.h"
#include "resources/diagnostics_ids.h"

namespace {

constexpr size_t kMaxHostRows = 64;

int liveHosts = 0;
thread_local TestHost* drivingHost = nullptr;
int64_t allocationsAtStart = 0;

// Only the checked build counts its allocations.
int64_t LiveAllocations() {
  const auto count = FindExport<int64_t()>(GetModuleHandleA("ornengine.dll"), "OrnLiveAllocations");
  return count ? count() : 0;
}

std::span<const VariableRecord> Records(const Instance& engine) {
  return {LockedBlock<VariableRecord>(engine.Variables()).Get(),
          GlobalSize(engine.Variables()) / sizeof(VariableRecord)};
}

// The start of each text in the heap that no variable holds.
std::string LeakedTexts(const Instance& engine) {
  constexpr uint64_t kFirstBlock = 80, kPayload = 16, kUsedTag = 0x38373635;
  std::set<uint64_t> held;
  for (const VariableRecord& variable : Records(engine)) {
    if (variable.cell.flags & ORN_STRING) held.insert(variable.cell.text);
    if (variable.cell.flags & ORN_UNICODE) held.insert(variable.cell.wideText);
  }

  std::string leaks;
  for (uint64_t block = kFirstBlock, header[2];; block += header[1]) {
    std::memcpy(header, engine.HeapBase() + block, sizeof header);
    if (header[1] == 0) return leaks;
    if (header[0] != kUsedTag || held.contains(block + kPayload)) continue;
    const char* text = engine.HeapBase() + block + kPayload;
    leaks += " \"" + std::string(text, strnlen(text, 24)) + '"';
  }
}

// The first number in the caption of an error box: "3062:  ..." or "User-Defined Error:  7001: ...".
int ErrorNumber(const std::string& caption) {
  const size_t digits = caption.find_first_of("0123456789");
  const bool isError = digits == 0 ? caption.find(":  ") != caption.npos : caption.find("Error:  ") + 8 == digits;
  return isError ? std::atoi(&caption[digits]) : 0;
}

}  // namespace

TestHost::TestHost(InstanceLimits limits) : keywords_(kMaxHostRows + 1) {
  if (liveHosts++ == 0) allocationsAtStart = LiveAllocations();
  const KeywordEntry noArguments{.kind = ORN_KIND_FUNCTION};
  Define("?end", noArguments, [](const HostCall&) { return ORN_STATUS_OK; });
  Define("?version", noArguments,
         [](const HostCall& call) { return call.Answer({.flags = ORN_STRING, .pointer = "test host"}); });
  Define("echo", {.kind = ORN_KIND_FUNCTION, .argumentTypes = ORN_ARG_CALL_TEXT, .counts = 1},
         [this](const HostCall& call) {
           output_ += ToCodePage(ArgumentText(call.arguments[0]), CP_UTF8) + '\n';
           return call.Answer({.integer = 1, .flags = ORN_INT});
         });
  engine = std::make_unique<Instance>(Serve, keywords_.data(), reinterpret_cast<uint64_t>(this), limits);
  engine->Service(ORN_SERVICE_SET_LOG_MODE, log_.Name(), nullptr, 1);
}

TestHost::~TestHost() {
  if (errorHook_) UnhookWindowsHookEx(errorHook_);
  if (drivingHost == this) drivingHost = nullptr;
  engine->TearDown();
  if (const std::string texts = LeakedTexts(*engine); !texts.empty()) onLeak("leaked texts:" + texts);
  if (const int64_t leaked = LiveAllocations() - allocationsAtStart; --liveHosts == 0 && leaked != 0) {
    onLeak("leaked allocations: " + std::to_string(leaked));
  }
}

void TestHost::Define(std::string_view name, KeywordEntry row, Function function) {
  row.id = static_cast<int>(functions_.size());
  row.nameLength = static_cast<uint16_t>(name.copy(row.name, sizeof row.name - 1));
  keywords_.at(row.id) = row;
  functions_.push_back(std::move(function));
}

int TestHost::Serve(HWND, uint64_t hostValue, uint32_t, uint32_t request, AnswerProc* answer,
                    ExtenderServices* services, uint32_t*, ExtenderValue* arguments, int count, ExtenderValue*) {
  const TestHost& host = *reinterpret_cast<TestHost*>(hostValue);
  const Function& function = request < host.functions_.size() ? host.functions_[request] : host.onNotice;
  return function ? function({request, answer, services, arguments, count}) : ORN_STATUS_OK;
}

void TestHost::DriveDialogs() {
  ShowDialogs();
  drivingHost = this;
  errorHook_ = SetWindowsHookExW(WH_CALLWNDPROC, AnswerErrorDialog, nullptr, GetCurrentThreadId());
}

LRESULT CALLBACK TestHost::AnswerErrorDialog(int code, WPARAM wParam, LPARAM lParam) {
  const auto& sent = *reinterpret_cast<const CWPSTRUCT*>(lParam);
  const HWND message =
      sent.message == WM_SHOWWINDOW && sent.wParam ? GetDlgItem(sent.hwnd, IDC_ERROR_MESSAGE) : nullptr;
  if (drivingHost && message && GetDlgItem(sent.hwnd, IDC_ERROR_MORE_INFO)) {
    wchar_t text[16] = {};
    GetWindowTextW(message, text, std::size(text));
    drivingHost->shownError_ = _wtoi(text);
    PostMessageW(sent.hwnd, WM_COMMAND, IDCANCEL, 0);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

RunResult TestHost::Run(std::string_view script) {
  shownError_ = 0;
  RunResult result{.started = engine->Run(script)};
  result.output = std::exchange(output_, {});
  result.boxes = log_.TakeNewBoxes();
  if (result.started && engine->Service(ORN_SERVICE_LAST_RESULT) != 0) return result;
  if (!result.boxes.empty()) result.error = ErrorNumber(result.boxes.back().caption);
  if (shownError_ != 0) result.error = shownError_;
  if (result.error == 0) result.error = static_cast<int>(engine->Service(ORN_SERVICE_LAST_ERROR));
  return result;
}

std::string TestHost::Transcript(std::string_view script) {
  const RunResult result = Run(script);
  return result.error == 0 ? result.output : result.output + "error " + std::to_string(result.error);
}

const VariableRecord* TestHost::Variable(std::string_view name) const {
  for (const VariableRecord& variable : Records(*engine)) {
    if (variable.cell.flags != ORN_UNDEFINED && variable.name == name) return &variable;
  }
  return nullptr;
}

BDS* TestHost::Bds() const { return LockedBlock<BDS>(engine->Engine()).Get(); }
