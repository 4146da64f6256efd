#include "stops.h"

#include <atomic>

#include "orn/orn.h"

namespace {

constexpr UINT kStopMessage = WM_APP;
enum StopCause : WPARAM { kUser, kOutput };

ConsoleOutput* output = nullptr;
DWORD killed = 1;
HWND window = nullptr;
HGLOBAL engine = nullptr;
// A wrapper such as timeout signals the process and then its whole group, so one interruption can arrive twice within
// a moment; a person cannot press Ctrl+C twice that fast.
constexpr ULONGLONG kOneInterruption = 100;  // milliseconds
std::atomic<ULONGLONG> firstInterruption = 0;
bool stoppedByUser = false;

int64_t Service(int code, int64_t number = 0) { return DLLServices(engine, code, nullptr, nullptr, number, nullptr); }

LRESULT CALLBACK Receive(HWND to, UINT message, WPARAM cause, LPARAM detail) {
  if (message != kStopMessage) return DefWindowProcW(to, message, cause, detail);
  if (!engine) return 0;
  // A failed write ends the run without the engine's message; the host tells why.
  if (cause == kOutput) Service(ORN_SERVICE_STOP, 0);
  if (cause == kUser && !(Service(ORN_SERVICE_RUN_CONTROL_BITS) & ORN_RUN_IGNORES_BREAK)) {
    Service(ORN_SERVICE_STOP, 1);
    stoppedByUser = true;
  }
  return 0;
}

BOOL WINAPI OnControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  const ULONGLONG now = GetTickCount64();
  ULONGLONG first = 0;
  if (firstInterruption.compare_exchange_strong(first, now)) {
    PostMessageW(window, kStopMessage, kUser, 0);
    return TRUE;
  }
  if (now - first < kOneInterruption) return TRUE;
  output->FlushAndPrintAtOnce(L"orn: ended at once by a second Ctrl+C");
  TerminateProcess(GetCurrentProcess(), killed);
  return TRUE;
}

void OnFailedOutput() { PostMessageW(window, kStopMessage, kOutput, 0); }

}  // namespace

void WatchForStops(ConsoleOutput& to, DWORD killedStatus) {
  output = &to;
  killed = killedStatus;
  const WNDCLASSW windowClass{
      .lpfnWndProc = Receive, .hInstance = GetModuleHandleW(nullptr), .lpszClassName = L"OrnStops"};
  RegisterClassW(&windowClass);
  window = CreateWindowW(windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, windowClass.hInstance,
                         nullptr);
  output->NotifyFailure(OnFailedOutput);
  SetConsoleCtrlHandler(OnControl, TRUE);
}

void StopsGoTo(HGLOBAL to) { engine = to; }

bool StoppedByUser() { return stoppedByUser; }
