// User Account Control: the rights of this process, and those that programs ask for.
#include "base/owners.h"
#include "base/paths.h"
#include "base/program_trust.h"
#include "core/language/call.h"

namespace {

void ElevationLevel(Call& call) { call.Return(UacElevationLevel()); }

// The longest command line that Windows starts a program with, without its terminator.
constexpr size_t kLongestCommandLine = 32766;

// Only an attempt tells. The program is ended before it has run.
void ExePromptTest(Call& call) {
  std::wstring commandLine(call.Text<wchar_t>(1));
  // Windows refuses a longer one at once, where Wine first looks for a program at every blank, which takes minutes.
  if (commandLine.size() > kLongestCommandLine) return call.Return(-1);
  STARTUPINFOW startup{.cb = sizeof startup};
  PROCESS_INFORMATION started;
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                      &startup, &started)) {
    return call.Return(GetLastError() == kElevationRequired ? 1 : -1);
  }
  const UniqueHandle process(started.hProcess), thread(started.hThread);
  TerminateProcess(process.Get(), 0);
}

void ManifestSettings(Call& call) {
  enum { kHasManifest, kLevel, kUiAccess, kIsTrusted };
  const int request = call.Int(1);
  if (request < kHasManifest || request > kIsTrusted) return call.Fail(Message::InvalidRequestNumber);
  const std::wstring program = ModuleFileName(reinterpret_cast<HMODULE>(call.bds.host.value));
  if (request == kIsTrusted) return call.Return(VerifyFileTrust(program));
  const std::string manifest = ReadManifestResource(program);
  if (request == kHasManifest) return call.Return(!manifest.empty());
  call.Return(ExecutionLevelAttribute(manifest, request == kLevel ? "level" : "uiAccess").value_or(""));
}

const PostingBuiltinGroup kElevationBuiltins = {
    {Keyword::UacElevationLevel, ElevationLevel},
    {Keyword::UacExePromptTest, ExePromptTest},
    {Keyword::UacManifestSettings, ManifestSettings},
};

}  // namespace
