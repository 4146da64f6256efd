#pragma once

#include <string>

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
