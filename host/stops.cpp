#include "stops.h"

#include <tlhelp32.h>

#include <atomic>

#include "orn/orn.h"

// Marks what the image's callback runs, and what runs on a thread that the callback or an early Ctrl+C starts. That may
// begin before the C runtime's constructors, one of which sets the stack guard: a canary taken before it would fail its
// check after it, and trap. So such code carries no canary, and reads only data that is ready before any code runs.
#define ORN_BEFORE_RUNTIME __attribute__((no_stack_protector))

namespace {

constexpr UINT kStopMessage = WM_APP;
enum StopCause : WPARAM { kUser, kOutput, kBoxes };

constinit std::atomic<ConsoleOutput*> output = nullptr;
constinit std::atomic<DWORD> killed = 1;
constinit std::atomic<HWND> window = nullptr;
HGLOBAL engine = nullptr;
// A wrapper such as timeout signals the process and then its whole group, so one interruption can arrive twice within
// a moment; a person cannot press Ctrl+C twice that fast.
constexpr ULONGLONG kOneInterruption = 100;  // milliseconds
constinit std::atomic<ULONGLONG> firstInterruption = 0;
bool stoppedByUser = false;
constinit std::atomic<bool> ending = false;
// The log of boxes, watched for growth, and what prints its new boxes on the engine's thread.
constinit std::atomic<HANDLE> boxLog = nullptr;
void (*printBoxes)() = nullptr;
constexpr DWORD kBoxLogPeriod = ConsoleOutput::kFlushDelay;

int64_t Service(int code, int64_t number = 0) { return DLLServices(engine, code, nullptr, nullptr, number, nullptr); }

LRESULT CALLBACK Receive(HWND to, UINT message, WPARAM cause, LPARAM detail) {
  if (message != kStopMessage) return DefWindowProcW(to, message, cause, detail);
  if (cause == kBoxes) {
    if (printBoxes) printBoxes();
    return 0;
  }
  // Before the run a Ctrl+C is only kept, for StopsGoTo.
  if (!engine) return 0;
  // A failed write ends the run without the engine's message; the host tells why.
  if (cause == kOutput) Service(ORN_SERVICE_STOP, 0);
  if (cause == kUser && !(Service(ORN_SERVICE_RUN_CONTROL_BITS) & ORN_RUN_IGNORES_BREAK)) {
    Service(ORN_SERVICE_STOP, 1);
    stoppedByUser = true;
  }
  return 0;
}

ORN_BEFORE_RUNTIME void PrintAtOnce(const wchar_t* line) {
  if (ConsoleOutput* to = output.load()) return to->FlushAndPrintAtOnce(line);
  // Before the host has made its output; these lines are ASCII.
  char text[128];
  DWORD length = 0;
  for (; line[length] && length + 1 < sizeof text; length++) text[length] = static_cast<char>(line[length]);
  text[length++] = '\n';
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, length, &length, nullptr);
}

// Once: the threads that this ends wake the watchers, and the program may be ending already. A thread that comes too
// late waits to be ended with the rest: one that ends while the process exits may crash Wine.
[[noreturn]] ORN_BEFORE_RUNTIME void EndAtOnce(const wchar_t* line) {
  if (ending.exchange(true)) {
    for (;;) Sleep(INFINITE);
  }
  PrintAtOnce(line);
  // Nothing of the program may run on, not even its handlers at exit, unless the system refuses.
  TerminateProcess(GetCurrentProcess(), killed);
  ExitProcess(killed);
}

ORN_BEFORE_RUNTIME BOOL WINAPI OnControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  const ULONGLONG now = GetTickCount64();
  ULONGLONG first = 0;
  if (firstInterruption.compare_exchange_strong(first, now)) {
    if (const HWND to = window.load()) PostMessageW(to, kStopMessage, kUser, 0);
    return TRUE;
  }
  // Before the host has its output, the run is about to be refused anyway.
  if (now - first < kOneInterruption || !output.load()) return TRUE;
  EndAtOnce(L"orn: ended at once by a second Ctrl+C");
}

void OnFailedOutput() { PostMessageW(window.load(), kStopMessage, kOutput, 0); }

// Each watcher waits for the end of the main thread, of the other watcher and of the output's thread once there is
// one; its event wakes it to wait for that too.
struct Watcher {
  HANDLE wake;
  HANDLE thread;
};
constinit HANDLE mainThread = nullptr;
constinit Watcher watchers[2] = {};
constinit std::atomic<HANDLE> flusher = nullptr;

// On the first watcher: the engine is told when boxes were logged, which it does on its own thread.
void LookForBoxes() {
  static LONGLONG seen = 0;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(boxLog.load(), &size) || size.QuadPart == seen) return;
  seen = size.QuadPart;
  PostMessageW(window.load(), kStopMessage, kBoxes, 0);
}

ORN_BEFORE_RUNTIME DWORD WINAPI Watch(void* which) {
  const Watcher& self = watchers[reinterpret_cast<uintptr_t>(which)];
  const Watcher& other = watchers[1 - reinterpret_cast<uintptr_t>(which)];
  const bool looksForBoxes = which == nullptr;
  for (;;) {
    const HANDLE writer = flusher.load();
    const HANDLE waited[] = {self.wake, mainThread, other.thread, writer};
    const DWORD count = writer ? 4 : 3;
    const bool hasLog = looksForBoxes && boxLog.load();
    const DWORD ended = WaitForMultipleObjects(count, waited, FALSE, hasLog ? kBoxLogPeriod : INFINITE);
    if (ended == WAIT_TIMEOUT && hasLog) LookForBoxes();
    if (ended == WAIT_OBJECT_0 || ended == WAIT_TIMEOUT) continue;
    if (ended < WAIT_OBJECT_0 + count) EndAtOnce(L"orn: ended at once by SIGQUIT");
    return 0;
  }
}

// The process's first thread. The loader may call the image's callbacks on another: Wine starts a thread for a Ctrl+C
// that comes while the process starts, and that thread may be the one that runs them.
ORN_BEFORE_RUNTIME HANDLE OpenMainThread() {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return nullptr;
  HANDLE first = nullptr;
  ULONGLONG firstCreated = ~0ULL;
  THREADENTRY32 entry{.dwSize = sizeof entry};
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID != GetCurrentProcessId()) continue;
    const HANDLE thread = OpenThread(SYNCHRONIZE | THREAD_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ThreadID);
    FILETIME created{}, exited, kernel, user;
    const bool known = thread && GetThreadTimes(thread, &created, &exited, &kernel, &user);
    const ULONGLONG when = (ULONGLONG{created.dwHighDateTime} << 32) | created.dwLowDateTime;
    if (known && when < firstCreated) {
      if (first) CloseHandle(first);
      first = thread;
      firstCreated = when;
    } else if (thread) {
      CloseHandle(thread);
    }
  }
  CloseHandle(snapshot);
  return first;
}

ORN_BEFORE_RUNTIME void StartWatchers() {
  mainThread = OpenMainThread();
  for (uintptr_t which = 0; which < 2; which++) {
    watchers[which] = {CreateEventW(nullptr, FALSE, FALSE, nullptr),
                       CreateThread(nullptr, 0, Watch, reinterpret_cast<void*>(which), CREATE_SUSPENDED, nullptr)};
  }
  // Without all of them a thread would be left unwatched, and they stay asleep.
  for (const Watcher& each : watchers) {
    if (!mainThread || !each.wake || !each.thread) return;
  }
  for (const Watcher& each : watchers) ResumeThread(each.thread);
}

// Called by the loader for the program's image, before the C runtime starts: until then a SIGINT
// would end the process with status 0, as Wine's own handling does, and so would a SIGQUIT. Nothing here may need
// the runtime, which is not ready.
ORN_BEFORE_RUNTIME void NTAPI OnImageEvent(void*, DWORD reason, void*) {
  if (reason != DLL_PROCESS_ATTACH) return;
  SetConsoleCtrlHandler(OnControl, TRUE);
  StartWatchers();
}

extern "C" __attribute__((section(".CRT$XLB"), used)) const PIMAGE_TLS_CALLBACK kHearStopsFirst = OnImageEvent;

}  // namespace

void WatchForStops(ConsoleOutput& to, DWORD killedStatus) {
  killed = killedStatus;
  const WNDCLASSW windowClass{
      .lpfnWndProc = Receive, .hInstance = GetModuleHandleW(nullptr), .lpszClassName = L"OrnStops"};
  RegisterClassW(&windowClass);
  window = CreateWindowW(windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, windowClass.hInstance,
                         nullptr);
  to.NotifyFailure(OnFailedOutput);
  output = &to;
  // A handle of its own, which stays open as long as the watchers may wait on it: the output closes its own as it ends,
  // while they still run.
  HANDLE writer = nullptr;
  if (const HANDLE thread = to.FlushingThread())
    DuplicateHandle(GetCurrentProcess(), thread, GetCurrentProcess(), &writer, SYNCHRONIZE, FALSE, 0);
  flusher = writer;
  for (const Watcher& each : watchers) SetEvent(each.wake);
}

bool StopsGoTo(HGLOBAL to) {
  engine = to;
  // One that comes from now on reaches the engine through the window.
  return !to || firstInterruption == 0;
}

bool StoppedByUser() { return stoppedByUser; }

bool Interrupted() { return firstInterruption != 0; }

void EndWatching() { ending = true; }

void PrintBoxesAsLogged(HANDLE log, void (*print)()) {
  printBoxes = print;
  // A handle of its own, which stays open as long as the watcher may look.
  HANDLE own = nullptr;
  DuplicateHandle(GetCurrentProcess(), log, GetCurrentProcess(), &own, 0, FALSE, DUPLICATE_SAME_ACCESS);
  boxLog = own;
  SetEvent(watchers[0].wake);
}
