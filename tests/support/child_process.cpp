/*
 * Starts programs that lie beside the test program, in one of two ways. A run to the end sends
 * both output streams to files in the current folder and reads them once the program has ended and
 * the handles are closed. The other way leaves the program running for as long as its object lives
 * and then ends it. Waits have a limit, so a stuck program does not hang the tests.
 */
#include "support/child_process.h"

#include <stdexcept>

#include "base/file_io.h"
#include "base/paths.h"

namespace {

constexpr DWORD kPatience = 30000;

// A file can be opened again only if the sharing modes on both sides allow it, so writer and
// reader both use this one.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::wstring CommandLine(std::wstring_view program, std::wstring_view arguments) {
  std::wstring command = L'"' + JoinPath(SplitPath(ModuleFileName(nullptr)).folder, program) + L"\" ";
  return command += arguments;
}

}  // namespace

UniqueHandle InheritableFile(const wchar_t* name) {
  UniqueHandle file = OpenForWriting(name, CREATE_ALWAYS, kShareAll);
  SetHandleInformation(file.Get(), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  return file;
}

std::string SharedFileContents(const wchar_t* name) {
  return ReadAll(OpenForReading(name, kShareAll).Get()).value_or("");
}

Finished RunToEnd(std::wstring_view program, std::wstring_view arguments) {
  std::wstring command = CommandLine(program, arguments);
  Finished finished;
  {
    const UniqueHandle out = InheritableFile(L"child.out");
    const UniqueHandle err = InheritableFile(L"child.err");
    STARTUPINFOW startup{
        .cb = sizeof startup, .dwFlags = STARTF_USESTDHANDLES, .hStdOutput = out.Get(), .hStdError = err.Get()};
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &started)) {
      throw std::runtime_error("a program could not be started");
    }
    const UniqueHandle process(started.hProcess), thread(started.hThread);
    if (WaitForSingleObject(process.Get(), kPatience) != WAIT_OBJECT_0) {
      // A run that took too long gets the status STILL_ACTIVE, 259, which tells it from an
      // ordinary failure with 1.
      TerminateProcess(process.Get(), STILL_ACTIVE);
      WaitForSingleObject(process.Get(), kPatience);
    }
    GetExitCodeProcess(process.Get(), &finished.status);
  }
  finished.output = SharedFileContents(L"child.out");
  finished.errors = SharedFileContents(L"child.err");
  return finished;
}

ChildProcess::ChildProcess(std::wstring_view program, std::wstring_view arguments) {
  std::wstring command = CommandLine(program, arguments);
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
  // TerminateProcess returns before the process is gone; the wait gives it time to let go of its
  // files.
  AwaitEnd();
}

bool ChildProcess::AwaitEnd() const { return WaitForSingleObject(process_.Get(), kPatience) == WAIT_OBJECT_0; }
