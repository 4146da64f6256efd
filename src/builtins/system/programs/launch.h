// Starting programs and waiting for them.
#pragma once

#include <optional>
#include <string>

#include "base/owners.h"
#include "builtins/system/programs/run_as.h"

// What IntControl 64 answers until a launch has been waited for.
constexpr int kNoExitCode = 99999;

struct StartedProgram {
  UniqueHandle process;  // null when the shell does not tell
  DWORD id = 0;
};

// Forgets the last exit code and plays the sound of a visible launch.
void BeginLaunch(BDS& bds, int showCommand);

// Nothing after a failure, whose reason is the thread's last error. A command line that is too long is never run.
std::optional<StartedProgram> StartProcess(BDS& bds, const ProcessRequest& request);

// Gives the program time to get ready for input and, on request, waits for its end. Returns the exit code, which is
// also kept for IntControl 64. Script code can run meanwhile.
int FinishLaunch(BDS& bds, const StartedProgram& program, bool wait);

struct ProgramRequest {
  std::wstring program;
  std::wstring_view parameters;
  CText<wchar_t> directory;
  int showCommand;
  const Credentials* credentials;
};

// Tries the program's App Paths entry, the program itself, the open command of its file type and a shortcut of that
// name. Nothing, with the error word set, when all of them fail.
std::optional<StartedProgram> StartProgram(BDS& bds, const ProgramRequest& request);
