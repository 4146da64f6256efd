#include "stops.h"

#include <atomic>

#include "orn/orn.h"

namespace {

constexpr UINT kStopMessage = WM_APP;
enum StopCause : WPARAM { kUser, kOutput };

std::atomic<ConsoleOutput*> output = nullptr;
DWORD killed = 1;
std::atomic<HWND> window = nullptr;
HGLOBAL engine = nullptr;
// A wrapper such as timeout signals the process and then its whole group, so one interruption can arrive twice within
// a moment; a person cannot press Ctrl+C twice that fast.
constexpr ULONGLONG kOneInterruption = 100;  // milliseconds
std::atomic<ULONGLONG> firstInterruption = 0;
bool stoppedByUser = false;
std::atomic<bool> ending = false;

int64_t Service(int code, int64_t number = 0) { return DLLServices(engine, code, nullptr, nullptr, number, nullptr); }

LRESULT CALLBACK Receive(HWND to, UINT message, WPARAM cause, LPARAM detail) {
  if (message != kStopMessage) return DefWindowProcW(to, message, cause, detail);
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

// Once: the threads that this ends wake the watchers, and the program may be ending already. A thread that comes too
// late waits to be ended with the rest: one that ends while the process exits may crash Wine.
[[noreturn]] void EndAtOnce(const wchar_t* line) {
  if (ending.exchange(true)) {
    for (;;) Sleep(INFINITE);
  }
  output.load()->FlushAndPrintAtOnce(line);
  // Nothing of the program may run on, not even its handlers at exit, unless the system refuses.
  TerminateProcess(GetCurrentProcess(), killed);
  ExitProcess(killed);
}

BOOL WINAPI OnControl(DWORD event) {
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

// Called by the loader for the program's image before the C runtime starts: until then Wine's own handling of SIGINT
// would end the process with status 0.
void NTAPI OnImageEvent(void*, DWORD reason, void*) {
  if (reason == DLL_PROCESS_ATTACH) SetConsoleCtrlHandler(OnControl, TRUE);
}

extern "C" __attribute__((section(".CRT$XLB"), used)) const PIMAGE_TLS_CALLBACK kHearStopsFirst = OnImageEvent;

void OnFailedOutput() { PostMessageW(window.load(), kStopMessage, kOutput, 0); }

// What one watcher waits for: the end of any of these threads.
struct Watched {
  HANDLE threads[3];
  DWORD count;
};
Watched watched[2];

DWORD WINAPI Watch(void* what) {
  const Watched& threads = *static_cast<const Watched*>(what);
  const DWORD ended = WaitForMultipleObjects(threads.count, threads.threads, FALSE, INFINITE);
  if (ended < WAIT_OBJECT_0 + threads.count) EndAtOnce(L"orn: ended at once by SIGQUIT");
  return 0;
}

HANDLE ThisThread() {
  HANDLE thread = nullptr;
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &thread, SYNCHRONIZE, FALSE, 0);
  return thread;
}

void StartWatchers(HANDLE flusher) {
  HANDLE watchers[2];
  for (Watched& each : watched) {
    watchers[&each - watched] = CreateThread(nullptr, 0, Watch, &each, CREATE_SUSPENDED, nullptr);
  }
  // Without both, one would be left unwatched; they stay asleep.
  if (!watchers[0] || !watchers[1]) return;
  for (int which = 0; which < 2; which++) {
    watched[which] = {{ThisThread(), watchers[1 - which], flusher}, flusher ? 3U : 2U};
  }
  for (const HANDLE watcher : watchers) ResumeThread(watcher);
}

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
  StartWatchers(to.FlushingThread());
}

bool StopsGoTo(HGLOBAL to) {
  engine = to;
  // One that comes from now on reaches the engine through the window.
  return !to || firstInterruption == 0;
}

bool StoppedByUser() { return stoppedByUser; }

void EndWatching() { ending = true; }
