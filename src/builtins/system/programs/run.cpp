// The Run family, Print and ShellExecute.
#include <windows.h>

#include <shellapi.h>

#include "base/paths.h"
#include "builtins/files/shortcuts.h"
#include "builtins/system/int_control/int_control.h"
#include "builtins/system/programs/associations.h"
#include "builtins/system/programs/launch.h"
#include "core/diagnostics/message_texts.h"

namespace {

// The values of the script constants.
enum DisplayMode { kHidden = -1, kIcon = 1, kNormal, kZoomed, kNoActivate };
enum WaitFlag { kNoWait = 33, kWait, kGetProcId, kGetExitCode };

std::optional<int> ShowCommand(int displayMode) {
  switch (displayMode) {
    case kHidden:
      return SW_HIDE;
    case kIcon:
      return SW_MINIMIZE;
    case kNormal:
      return SW_SHOWNORMAL;
    case kZoomed:
      return SW_SHOWMAXIMIZED;
    case kNoActivate:
      return SW_SHOWNOACTIVATE;
    default:
      return std::nullopt;
  }
}

// The shell makes the directory its current one for the launch, and for a shortcut the shortcut's own.
bool FitsShellDirectories(BDS& bds, const std::wstring& file, const std::wstring& directory) {
  if (!FitsShellDirectory(directory)) return false;
  if (!EqualsNoCase(SplitPath(file).extension, L"LNK")) return true;
  const Restorer noError(bds.error);
  auto link = directory.empty() ? std::nullopt : ReadShortcut(bds, JoinPath(directory, file));
  if (!link) link = ReadShortcut(bds, file);
  return !link || FitsShellDirectory(link->directory);
}

// The program and its parameters are arguments 1 and 2.
void RunProgram(Call& call, CText<wchar_t> directory, int displayMode, int waitFlag,
                const Credentials* credentials = nullptr) {
  if (waitFlag < kNoWait || waitFlag > kGetExitCode) return call.Fail(Message::ExecuteErrorWaitParameterBad);
  const auto show = ShowCommand(displayMode);
  if (!show) return call.Fail(Message::ExecuteErrorDisplayTypeParameterBad);
  BeginLaunch(call.bds, *show);
  const auto started = StartProgram(
      call.bds, {std::wstring(call.Text<wchar_t>(1)), call.Text<wchar_t>(2), directory, *show, credentials});
  if (!started) return;
  const int exitCode = FinishLaunch(call.bds, *started, waitFlag == kWait || waitFlag == kGetExitCode);
  call.Return(waitFlag == kGetProcId ? static_cast<int>(started->id) : waitFlag == kGetExitCode ? exitCode : 1);
}

template <DisplayMode Mode, WaitFlag Wait>
void Run(Call& call) {
  RunProgram(call, {}, Mode, Wait);
}

void RunEnviron(Call& call) { RunProgram(call, {}, call.Int(3), call.Int(4)); }

void RunShell(Call& call) { RunProgram(call, call.Text<wchar_t>(3), call.Int(4), call.Int(5)); }

void RunWithLogon(Call& call) {
  const Credentials who{call.Text<wchar_t>(6), call.Text<wchar_t>(7), call.Text<wchar_t>(8),
                        static_cast<DWORD>(call.Int(9))};
  RunProgram(call, call.Text<wchar_t>(3), call.Int(4), call.Int(5), &who);
}

void Print(Call& call) {
  const auto show = ShowCommand(call.Int(3));
  if (!show) return call.Fail(Message::ExecuteErrorDisplayTypeParameterBad);
  if (!FitsShellLookup(Widen(call.Text<char>(1)))) return call.Fail(Message::WinExec2FileNotFound);
  if (!FitsShellDirectories(call.bds, Widen(call.Text<char>(1)), Widen(call.Text<char>(2)))) {
    return call.Fail(Message::WinExec3PathNotFound);
  }
  BeginLaunch(call.bds, *show);
  const HINSTANCE answer = ShellExecuteA(call.bds.host.window, "print", call.Text<char>(1).c_str(), nullptr,
                                         NullIfEmpty(call.Text<char>(2)), *show);
  if (ShellSucceeded(answer)) return call.Return(1);
  // The messages are numbered like the shell's errors, with gaps.
  const auto error = static_cast<Message>(Number(Message::WinExec0OutMemoryBadExe) + HandleToLong(answer));
  call.Fail(MessageText(error).empty() ? Message::WinExecFailed : error);
}

void ShellExecuteCmd(Call& call) {
  if (call.Text<char>(1).empty()) return call.Fail(Message::ShellExecuteErrorLaunchingFile);
  const std::wstring file = Widen(call.Text<char>(1));
  if (!FitsShellLookup(file) || !FitsShellDirectories(call.bds, file, Widen(call.Text<char>(3)))) {
    return call.Return(0);
  }
  const int show = call.Int(4) == kNormal ? SW_SHOW : ShowCommand(call.Int(4)).value_or(SW_SHOWNORMAL);
  call.Return(
      ShellSucceeded(ShellExecuteA(call.bds.host.window, NullIfEmpty(call.Text<char>(5)), call.Text<char>(1).c_str(),
                                   call.Text<char>(2).c_str(), call.Text<char>(3).c_str(), show)));
}

const PostingBuiltinGroup kRunBuiltins = {
    {Keyword::Print, Print},
    {Keyword::Run, Run<kNormal, kNoWait>},
    {Keyword::RunEnviron, RunEnviron},
    {Keyword::RunHide, Run<kHidden, kNoWait>},
    {Keyword::RunHideWait, Run<kHidden, kWait>},
    {Keyword::RunIcon, Run<kIcon, kNoWait>},
    {Keyword::RunIconWait, Run<kIcon, kWait>},
    {Keyword::RunShell, RunShell},
    {Keyword::RunWait, Run<kNormal, kWait>},
    {Keyword::RunWithLogon, RunWithLogon},
    {Keyword::RunZoom, Run<kZoomed, kNoWait>},
    {Keyword::RunZoomWait, Run<kZoomed, kWait>},
    {Keyword::ShellExecute, ShellExecuteCmd},
};

void SetCreationFlags(IntControlCall& request) {
  request.Exchange(request.bds.settings.createProcessFlags, INT_MIN, INT_MAX);
}

void GetExitCode(IntControlCall& request) { request.Answer(request.bds.settings.runExitCode); }

void SetInputIdleWait(IntControlCall& request) { request.Exchange(request.bds.settings.inputIdleWait, 0, INT_MAX); }

const IntControlGroup kRunRequests = {{51, SetCreationFlags}, {64, GetExitCode}, {74, SetInputIdleWait}};

}  // namespace
