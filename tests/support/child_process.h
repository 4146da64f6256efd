#pragma once

#include <string>
#include <string_view>

#include "base/owners.h"

// A program that lies beside the test program and runs in the current directory. It is ended with the scope. Throws
// std::runtime_error when it cannot be started.
class ChildProcess {
 public:
  explicit ChildProcess(std::wstring_view program, std::wstring_view arguments = {});
  ChildProcess(const ChildProcess&) = delete;
  ~ChildProcess();

  DWORD Id() const { return GetProcessId(process_.Get()); }
  HANDLE Handle() const { return process_.Get(); }

  // False when the program is still running after a generous time.
  bool AwaitEnd() const;

 private:
  UniqueHandle process_;
};

// A file that a child program's standard handles can be, and what was written to it. Wine's desktop process can
// inherit such files and outlive the child, so they are opened for sharing.
UniqueHandle InheritableFile(const wchar_t* name);
std::string SharedFileContents(const wchar_t* name);

// How a program that ran to its end went: its exit status, and all that it wrote to standard output and error.
struct Finished {
  DWORD status = 0;
  std::string output;
  std::string errors;
};

// Runs a program that lies beside the test program in the current directory, and waits for its end; one still running
// after a generous time is ended, with the status STILL_ACTIVE. Its output goes through files, which cannot fill up.
Finished RunToEnd(std::wstring_view program, std::wstring_view arguments = {});
