// Standard output and standard error of the console host.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

// A console gets each line at once, in UTF-16. A file or a pipe gets UTF-8. There the first line after a quiet spell of
// kFlushDelay is written at once, so that a write that fails is known before Echo returns; the lines that follow wait
// in a buffer, which is written when it is full, before anything goes to standard error, at most kFlushDelay after its
// first line, and at the end. So the lines keep their order with standard error and show at once, and a line costs
// at most one system call in each kFlushDelay.
//
// The first write that fails is kept, whichever thread made it. From then on standard output takes nothing more,
// while standard error still takes the line that tells why the run ended.
class ConsoleOutput {
 public:
  static constexpr DWORD kFlushDelay = 50;  // milliseconds
  static constexpr size_t kBufferSize = 1 << 16;

  struct Failure {
    DWORD stream = 0;  // STD_OUTPUT_HANDLE or STD_ERROR_HANDLE
    DWORD code = ERROR_SUCCESS;
  };

  ConsoleOutput();
  ConsoleOutput(const ConsoleOutput&) = delete;
  // Writes what waits.
  ~ConsoleOutput();

  // `stream` is STD_OUTPUT_HANDLE or STD_ERROR_HANDLE.
  void PrintLine(DWORD stream, std::wstring_view text);
  void Flush();
  // For a process that is about to be killed: writes what waits, unless another thread is writing, and the line to
  // standard error, without waiting for any lock.
  void FlushAndPrintAtOnce(std::wstring_view line);

  Failure FirstFailure() const;
  // `notice` is called once, on the thread whose write failed first.
  void NotifyFailure(void (*notice)()) { notice_ = notice; }
  // The thread that writes the buffer; null for a console.
  HANDLE FlushingThread() const { return flusher_; }
  // Whether standard output and standard error end in one file, pipe or console, where the order of their lines
  // shows. So they do when that cannot be told.
  bool ErrorsJoinOutput() const { return joined_; }

 private:
  struct Stream {
    HANDLE handle;
    bool isConsole;
  };

  static Stream Open(DWORD stream);
  static bool OneDestination(HANDLE output, HANDLE error);
  static DWORD Write(const Stream& stream, std::wstring_view line);
  static DWORD WINAPI FlushLater(void* output);
  void WriteLocked(DWORD stream, std::wstring_view line);
  void FlushLocked();
  void Fail(DWORD stream, DWORD code);

  const Stream output_ = Open(STD_OUTPUT_HANDLE);
  const Stream error_ = Open(STD_ERROR_HANDLE);
  const bool joined_ = OneDestination(output_.handle, error_.handle);
  mutable CRITICAL_SECTION lock_{};
  std::string waiting_;
  Failure failure_;
  void (*notice_)() = nullptr;
  HANDLE arrived_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE flusher_ = nullptr;
  ULONGLONG lastWrite_ = 0;  // GetTickCount64 of the last write to a file or a pipe
};
