#include "output.h"

#include "console.h"

namespace {

void WriteBytes(HANDLE file, std::string_view bytes) {
  for (DWORD written = 0; !bytes.empty(); bytes.remove_prefix(written)) {
    if (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) || written == 0) return;
  }
}

// Holds the lock for a scope.
class Locked {
 public:
  explicit Locked(CRITICAL_SECTION& lock) : lock_(lock) { EnterCriticalSection(&lock_); }
  Locked(const Locked&) = delete;
  ~Locked() { LeaveCriticalSection(&lock_); }

 private:
  CRITICAL_SECTION& lock_;
};

}  // namespace

ConsoleOutput::ConsoleOutput() { InitializeCriticalSection(&lock_); }

ConsoleOutput::~ConsoleOutput() {
  SetEvent(stop_);
  if (flusher_) {
    WaitForSingleObject(flusher_, INFINITE);
    CloseHandle(flusher_);
  }
  Flush();
  CloseHandle(arrived_);
  CloseHandle(stop_);
  DeleteCriticalSection(&lock_);
}

ConsoleOutput::Stream ConsoleOutput::Open(DWORD stream) {
  const HANDLE handle = GetStdHandle(stream);
  DWORD mode = 0;
  return {handle, GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode)};
}

void ConsoleOutput::Write(const Stream& stream, std::wstring_view line) {
  if (stream.isConsole) {
    DWORD written = 0;
    WriteConsoleW(stream.handle, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  } else {
    WriteBytes(stream.handle, ToCodePage(line, CP_UTF8));
  }
}

void ConsoleOutput::PrintLine(DWORD stream, std::wstring_view text) {
  const std::wstring line = std::wstring(text) + L'\n';
  const Locked locked(lock_);
  if (stream != STD_OUTPUT_HANDLE || output_.isConsole) {
    FlushLocked();
    return Write(stream == STD_OUTPUT_HANDLE ? output_ : error_, line);
  }
  if (!flusher_) flusher_ = CreateThread(nullptr, 0, FlushLater, this, 0, nullptr);
  if (!flusher_) return Write(output_, line);
  if (waiting_.empty()) SetEvent(arrived_);
  waiting_ += ToCodePage(line, CP_UTF8);
  if (waiting_.size() >= kBufferSize) FlushLocked();
}

void ConsoleOutput::Flush() {
  const Locked locked(lock_);
  FlushLocked();
}

void ConsoleOutput::FlushLocked() {
  WriteBytes(output_.handle, waiting_);
  waiting_.clear();
}

DWORD WINAPI ConsoleOutput::FlushLater(void* output) {
  ConsoleOutput& self = *static_cast<ConsoleOutput*>(output);
  const HANDLE events[] = {self.stop_, self.arrived_};
  while (WaitForMultipleObjects(2, events, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
    // The lines that follow the first one within the delay go with it.
    if (WaitForSingleObject(self.stop_, kFlushDelay) != WAIT_TIMEOUT) break;
    self.Flush();
  }
  return 0;
}
