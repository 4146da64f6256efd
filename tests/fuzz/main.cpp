// A seeded fuzzer of the engine. Every input of a case comes from the seed and the case's index alone, and each case
// runs in a child process of its own with a time-out:
//
//   orn_fuzz drive SEED FIRST COUNT SOURCE FINDINGS [MINUTES]
//                                 runs cases FIRST to FIRST + COUNT - 1, or as many as fit in MINUTES, each in a folder
//                                 of its own below the current one, and keeps those that find a fault in FINDINGS
//   orn_fuzz case SEED INDEX SOURCE
//                                 makes one case in the current folder and runs it
//
// SOURCE holds the folders tests and examples, whose scripts are mutated. Programs that the cases start from lie
// beside this one. A numbered script error is a success; a find is a crash, a trap, a failed assertion, a leak at
// teardown, a forbidden call or a hang.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "base/owners.h"
#include "base/paths.h"
#include "base/text.h"
#include "console.h"
#include "fuzz/builtins.h"
#include "fuzz/generators.h"
#include "orn/menus.h"
#include "support/sandbox.h"
#include "support/test_host.h"

namespace fs = std::filesystem;

namespace {

// How a case ended, as its exit code.
enum Ending { kRan = 0, kScriptError = 10, kStepBudget = 11, kDeadline = 12, kLeak = 71, kNotDisabled = 72 };

constexpr int kStepLimit = 20000;       // lines, a script that loops by chance is stopped after them
constexpr DWORD kSoftDeadline = 2500;   // ms, after which a waiting script is stopped and its dialogs closed
constexpr DWORD kHardDeadline = 60000;  // ms, after which the case is a hang

fs::path ProgramFolder() { return fs::path(ModuleFileName(nullptr)).parent_path(); }

// Stops scripts that wait: after the soft deadline the next notice ends the run, and the engine is asked to stop, as a
// host does on Ctrl+Break, which also ends a dialog that waits for a user. Should that not end it, its windows are
// closed.
class Watchdog {
 public:
  explicit Watchdog(const Instance& engine) : engine_(engine), thread_(GetCurrentThreadId()) {
    watcher_ = std::thread([this] { Watch(); });
  }
  ~Watchdog() {
    done_ = true;
    SetEvent(wake_.Get());
    watcher_.join();
  }
  bool Overdue() const { return overdue_; }

 private:
  void Watch() {
    if (WaitForSingleObject(wake_.Get(), kSoftDeadline) != WAIT_TIMEOUT) return;
    overdue_ = true;
    engine_.Service(ORN_SERVICE_STOP);
    for (int round = 0; !done_; ++round) {
      closing_ = round >= 10;
      EnumThreadWindows(thread_, Wake, reinterpret_cast<LPARAM>(this));
      WaitForSingleObject(wake_.Get(), 200);
    }
  }
  static BOOL CALLBACK Wake(HWND window, LPARAM self) {
    const Watchdog& watchdog = *reinterpret_cast<Watchdog*>(self);
    if (window != watchdog.engine_.Window() && IsWindowVisible(window)) {
      PostMessageW(window, watchdog.closing_ ? WM_CLOSE : WM_NULL, 0, 0);
    }
    return TRUE;
  }

  const Instance& engine_;
  std::atomic<bool> closing_ = false;
  DWORD thread_;
  UniqueHandle wake_{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
  std::atomic<bool> done_ = false, overdue_ = false;
  std::thread watcher_;
};

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += name + ' ';
  return text;
}

int Report(const RunResult& result) {
  if (result.error == 0) return 0;
  const BoxLog::Box box = result.boxes.empty() ? BoxLog::Box{} : result.boxes.back();
  std::printf("error %d: %.200s: %.200s\n", result.error, box.caption.c_str(), box.text.c_str());
  return result.error;
}

// Works a menu file as a host does: loads it, fetches and runs the code of each command, asks for status texts.
void WorkMenu(TestHost& host, Ending& ending) {
  const HGLOBAL engine = host.engine->Engine();
  const HWND window = host.engine->Window();
  MenuFileRecord record{.path = "main.mnu"};
  MenuHotkeyTable hotkeys{};
  const UniqueMenu menu(LoadStandardMenu(engine, window, 500, 599, &record, "Fuzz", &hotkeys, ORN_MENU_NEW_BAR));
  const auto runCode = [&](int id, bool initial) {
    const intptr_t code = ParseStandardMenu(engine, window, id, initial, 500, 0, &record, "Fuzz");
    if (code == 0 || code == ORN_MENU_FILE_CHANGED) return;
    const UniqueGlobal block(reinterpret_cast<HGLOBAL>(code));
    if (Report(host.Run(LockedBlock<char>(block.Get()).Get())) != 0) ending = kScriptError;
  };
  runCode(0, true);
  for (int id = 500; id <= std::max<int>(record.lastId, 500) && id < 600; ++id) {
    runCode(id, false);
    char text[256];
    MenuSelectProcessing(engine, window, MAKELONG(id, 0), menu.Get(), 500, record.lastId, text, sizeof text, &record,
                         1);
  }
  for (const WPARAM key : {WPARAM{'K'}, WPARAM{VK_F5}, WPARAM{VK_F12}, WPARAM{'5'}, WPARAM{VK_ADD}})
    HotKeyCheck(engine, window, WM_KEYDOWN, key, &hotkeys);
  MSG message;
  while (PeekMessageW(&message, window, 0, 0, PM_REMOVE)) {
  }
}

int RunCase(uint64_t seed, uint64_t index, const fs::path& source) {
  ProtectTestProcess();
  // A crash must not lose what the case printed last.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  Random random(seed, index);
  const Corpus corpus(source);
  const FuzzCase fuzz = MakeCase(random, corpus, ProgramFolder());
  std::string script;
  for (const std::string& run : fuzz.runs) script += run + "; ---- the next run ----\n";
  WriteFileBytes(L"case.orn", script);
  if (fuzz.kind == CaseKind::Menu) WriteFileBytes(L"main.mnu", fuzz.menu);
  std::printf("case %llu %llu: %s\n", static_cast<unsigned long long>(seed), static_cast<unsigned long long>(index),
              KindName(fuzz.kind));
  std::fflush(stdout);

  bool leaked = false;
  TestHost::onLeak = [&](const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    leaked = true;
  };
  Ending ending = kRan;
  {
    TestHost host;
    const std::string denied = Joined(DeniedFunctions());
    if (host.engine->Service(ORN_SERVICE_ENABLE_BUILTINS, denied.c_str(), " ", 0) != 1) {
      std::fprintf(stderr, "the engine did not disable all of: %s\n", denied.c_str());
      return kNotDisabled;
    }
    host.engine->Service(ORN_SERVICE_SET_NOTICES, nullptr, nullptr, ORN_NOTIFY_POLL | ORN_NOTIFY_LINE);
    const Watchdog watchdog(*host.engine);
    int steps = 0;
    host.onNotice = [&](const HostCall& call) {
      if (call.request != ORN_NOTICE_PROGRESS) return ORN_STATUS_OK;
      if (++steps > kStepLimit) ending = kStepBudget;
      if (watchdog.Overdue()) ending = kDeadline;
      return ending == kStepBudget || ending == kDeadline ? ORN_STATUS_STOP : ORN_STATUS_OK;
    };
    if (fuzz.kind == CaseKind::Menu) {
      WorkMenu(host, ending);
    } else {
      for (const std::string& run : fuzz.runs) {
        if (Report(host.Run(run)) != 0 && ending == kRan) ending = kScriptError;
        if (ending == kStepBudget || ending == kDeadline) break;
      }
    }
  }
  return leaked ? kLeak : ending;
}

// ---- The driver ----

struct Outcome {
  std::string find;  // empty when the case ended well
  int ending = 0;
};

std::string Contents(const fs::path& file) { return ReadFileBytes(file.wstring()).value_or(""); }

std::string FindOf(DWORD code, const std::string& output) {
  // Wine's heap checks, where they are on, report a damaged block and go on.
  if (output.find("err:heap") != output.npos) return "heap-corruption";
  // A case that crashes as it ends can keep the exit status that it had set; its line tells all the same.
  if (output.find("The test crashed (") != output.npos) code = 70;
  switch (code) {
    case kRan:
    case kScriptError:
    case kStepBudget:
    case kDeadline:
      return {};
    case kLeak:
      return "leak";
    case 3:
      return "assertion";
    case 29:
      return "trap";
    case 70:
      if (output.find("would harm") != output.npos) return "forbidden";
      if (output.find("(C000001D)") != output.npos) return "trap";
      if (output.find("(C0000005)") != output.npos) return "access-violation";
      if (output.find("(C0000374)") != output.npos) return "heap-corruption";
      if (output.find("(C00000FD)") != output.npos) return "stack-overflow";
      return "exception";
    default:
      return Format("exit-%lX", code);
  }
}

Outcome RunChild(uint64_t seed, uint64_t index, const fs::path& source, const fs::path& folder) {
  const fs::path outputName = folder / "output.txt";
  SECURITY_ATTRIBUTES inherit{.nLength = sizeof inherit, .bInheritHandle = TRUE};
  UniqueHandle output(CreateFileW(outputName.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                  CREATE_ALWAYS, 0, nullptr));
  UniqueHandle input(
      CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr));
  STARTUPINFOW startup{.cb = sizeof startup,
                       .dwFlags = STARTF_USESTDHANDLES,
                       .hStdInput = input.Get(),
                       .hStdOutput = output.Get(),
                       .hStdError = output.Get()};
  std::wstring line = L"\"" + ModuleFileName(nullptr) + L"\" case " + std::to_wstring(seed) + L" " +
                      std::to_wstring(index) + L" \"" + source.wstring() + L"\"";
  // A machine that is short of processes or memory for a moment refuses a start; that is no find.
  PROCESS_INFORMATION started{};
  for (int attempt = 0; !CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
                                        folder.c_str(), &startup, &started);
       ++attempt) {
    if (attempt == 10) {
      std::fprintf(stderr, "cannot start a case: error %lu\n", GetLastError());
      std::exit(2);
    }
    Sleep(1000);
  }
  // The job ends whatever the case started along with it.
  const UniqueHandle process(started.hProcess), thread(started.hThread);
  const UniqueHandle job(CreateJobObjectW(nullptr, nullptr));
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  SetInformationJobObject(job.Get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);
  AssignProcessToJobObject(job.Get(), process.Get());
  ResumeThread(thread.Get());

  DWORD code = 0;
  if (WaitForSingleObject(process.Get(), kHardDeadline) == WAIT_TIMEOUT) {
    TerminateJobObject(job.Get(), 1);
    WaitForSingleObject(process.Get(), INFINITE);
    return {"hang"};
  }
  GetExitCodeProcess(process.Get(), &code);
  output.Reset();
  return {FindOf(code, Contents(outputName)), static_cast<int>(code)};
}

// The first place in the engine that a backtrace names, which tells finds apart.
std::string Signature(const std::string& output) {
  const size_t at = output.find("ornengine.dll 0x");
  if (at != output.npos) return output.substr(at + 14, output.find('\n', at) - at - 14);
  const size_t leak = output.find("leaked");
  return leak != output.npos ? output.substr(leak, std::min<size_t>(60, output.find('\n', leak) - leak)) : "";
}

int Drive(uint64_t seed, uint64_t first, uint64_t count, const fs::path& source, const fs::path& findings,
          uint64_t minutes) {
  std::map<int, int> endings;
  int finds = 0;
  const ULONGLONG start = GetTickCount64();
  uint64_t index = first;
  for (; index < first + count && (minutes == 0 || GetTickCount64() - start < minutes * 60000); ++index) {
    const fs::path folder = fs::absolute(Format("case-%llu", static_cast<unsigned long long>(index)));
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);
    const Outcome outcome = RunChild(seed, index, source, folder);
    if (outcome.find.empty()) {
      ++endings[outcome.ending];
      fs::remove_all(folder, ignored);
      continue;
    }
    ++finds;
    const std::string output = Contents(folder / "output.txt");
    const std::string line =
        Format("find %s seed %llu case %llu at %s", outcome.find.c_str(), static_cast<unsigned long long>(seed),
               static_cast<unsigned long long>(index), Signature(output).c_str());
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    const fs::path kept = findings / Format("%s-%llu-%llu", outcome.find.c_str(), static_cast<unsigned long long>(seed),
                                            static_cast<unsigned long long>(index));
    fs::create_directories(findings);
    fs::remove_all(kept, ignored);
    fs::copy(folder, kept, fs::copy_options::recursive, ignored);
    fs::remove_all(folder, ignored);
    WriteFileBytes((findings / "finds.txt").wstring(), Contents(findings / "finds.txt") + line + "\n");
  }
  std::printf(
      "fuzz seed %llu: %llu cases in %lu s; %d ran, %d ended in a script error, %d reached the step budget, "
      "%d were stopped while waiting; %d finds\n",
      static_cast<unsigned long long>(seed), static_cast<unsigned long long>(index - first),
      static_cast<unsigned long>((GetTickCount64() - start) / 1000), endings[kRan], endings[kScriptError],
      endings[kStepBudget], endings[kDeadline], finds);
  return finds > 0;
}

}  // namespace

int main(int count, char** arguments) {
  const auto number = [&](int at) { return std::strtoull(arguments[at], nullptr, 10); };
  const std::string mode = count > 1 ? arguments[1] : "";
  if (mode == "case" && count == 5) return RunCase(number(2), number(3), arguments[4]);
  if (mode == "drive" && (count == 7 || count == 8)) {
    return Drive(number(2), number(3), number(4), arguments[5], arguments[6], count == 8 ? number(7) : 0);
  }
  std::fprintf(stderr, "usage: orn_fuzz drive SEED FIRST COUNT SOURCE FINDINGS [MINUTES] | case SEED INDEX SOURCE\n");
  return 2;
}
