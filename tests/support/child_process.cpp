#include "support/child_process.h"

#include <stdexcept>

#include "base/paths.h"

namespace {

constexpr DWORD kPatience = 30000;

}  // namespace

ChildProcess::ChildProcess(std::wstring_view program, std::wstring_view arguments) {
  std::wstring command = L'"' + JoinPath(SplitPath(ModuleFileName(nullptr)).folder, program) + L"\" ";
  command += arguments;
  STARTUPINFOW startup{.cb = sizeof startup};
  PROCESS_INFORMATION started;
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
    throw std::runtime_error("a fixture program could not be started");
  }
  CloseHandle(started.hThread);
  process_.Reset(started.hProcess);
}

ChildProcess::~ChildProcess() {
  TerminateProcess(process_.Get(), 1);
  AwaitEnd();
}

bool ChildProcess::AwaitEnd() const { return WaitForSingleObject(process_.Get(), kPatience) == WAIT_OBJECT_0; }
