// Standard output and standard error of the console host.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

// A console gets each line at once, in UTF-16. A file or a pipe gets UTF-8, and its lines wait in a buffer, which is
// written when it is full, before anything goes to standard error, at most kFlushDelay after its first line, and at
// the end. So the lines keep their order with standard error and show at once, and a line costs no system call.
class ConsoleOutput {
 public:
  static constexpr DWORD kFlushDelay = 50;  // milliseconds
  static constexpr size_t kBufferSize = 1 << 16;

  ConsoleOutput();
  ConsoleOutput(const ConsoleOutput&) = delete;
  // Writes what waits.
  ~ConsoleOutput();

  // `stream` is STD_OUTPUT_HANDLE or STD_ERROR_HANDLE.
  void PrintLine(DWORD stream, std::wstring_view text);
  void Flush();

 private:
  struct Stream {
    HANDLE handle;
    bool isConsole;
  };

  static Stream Open(DWORD stream);
  static void Write(const Stream& stream, std::wstring_view line);
  static DWORD WINAPI FlushLater(void* output);
  void FlushLocked();

  const Stream output_ = Open(STD_OUTPUT_HANDLE);
  const Stream error_ = Open(STD_ERROR_HANDLE);
  CRITICAL_SECTION lock_{};
  std::string waiting_;
  HANDLE arrived_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE flusher_ = nullptr;
};
