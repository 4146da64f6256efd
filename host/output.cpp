#include "output.h"

#include <algorithm>

#include "console.h"

namespace {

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

ConsoleOutput::ConsoleOutput() {
  InitializeCriticalSection(&lock_);
  if (!output_.isConsole) flusher_ = CreateThread(nullptr, 0, FlushLater, this, 0, nullptr);
}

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

// Two handles of one file or pipe give the same volume and file id. A console gives none, nor does a pipe under
// Windows.
bool ConsoleOutput::OneDestination(HANDLE output, HANDLE error) {
  FILE_ID_INFO first{}, second{};
  if (output == error || !GetFileInformationByHandleEx(output, FileIdInfo, &first, sizeof first) ||
      !GetFileInformationByHandleEx(error, FileIdInfo, &second, sizeof second)) {
    return true;
  }
  return first.VolumeSerialNumber == second.VolumeSerialNumber &&
         std::ranges::equal(first.FileId.Identifier, second.FileId.Identifier);
}

DWORD ConsoleOutput::Write(const Stream& stream, std::wstring_view line) {
  if (!stream.isConsole) return WriteBytes(stream.handle, ToCodePage(line, CP_UTF8));
  DWORD written = 0;
  if (WriteConsoleW(stream.handle, line.data(), static_cast<DWORD>(line.size()), &written, nullptr)) return 0;
  const DWORD code = GetLastError();
  return code ? code : ERROR_WRITE_FAULT;
}

void ConsoleOutput::PrintLine(DWORD stream, std::wstring_view text) {
  const std::wstring line = std::wstring(text) + L'\n';
  const Locked locked(lock_);
  const bool outputFailed = failure_.code != ERROR_SUCCESS && failure_.stream == STD_OUTPUT_HANDLE;
  if (stream == STD_OUTPUT_HANDLE && outputFailed) return;
  if (stream != STD_OUTPUT_HANDLE || output_.isConsole) {
    FlushLocked();
    return WriteLocked(stream, line);
  }
  const ULONGLONG now = GetTickCount64();
  if (!flusher_ || (waiting_.empty() && now - lastWrite_ >= kFlushDelay)) {
    lastWrite_ = now;
    return WriteLocked(stream, line);
  }
  if (waiting_.empty()) SetEvent(arrived_);
  waiting_ += ToCodePage(line, CP_UTF8);
  if (waiting_.size() >= kBufferSize) FlushLocked();
}

void ConsoleOutput::Flush() {
  const Locked locked(lock_);
  FlushLocked();
}

void ConsoleOutput::FlushAndPrintAtOnce(std::wstring_view line) {
  if (TryEnterCriticalSection(&lock_)) {
    FlushLocked();
    LeaveCriticalSection(&lock_);
  }
  Write(error_, std::wstring(line) + L'\n');
}

ConsoleOutput::Failure ConsoleOutput::FirstFailure() const {
  const Locked locked(lock_);
  return failure_;
}

void ConsoleOutput::WriteLocked(DWORD stream, std::wstring_view line) {
  if (const DWORD code = Write(stream == STD_OUTPUT_HANDLE ? output_ : error_, line)) Fail(stream, code);
}

void ConsoleOutput::FlushLocked() {
  if (waiting_.empty()) return;
  const bool outputFailed = failure_.code != ERROR_SUCCESS && failure_.stream == STD_OUTPUT_HANDLE;
  lastWrite_ = GetTickCount64();
  if (const DWORD code = outputFailed ? ERROR_SUCCESS : WriteBytes(output_.handle, waiting_)) {
    Fail(STD_OUTPUT_HANDLE, code);
  }
  waiting_.clear();
}

void ConsoleOutput::Fail(DWORD stream, DWORD code) {
  if (failure_.code != ERROR_SUCCESS) return;
  failure_ = {stream, code};
  if (notice_) notice_();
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
