// Finding running programs, waiting for their end and ending them.
#include <windows.h>

#include <wtsapi32.h>

#include "base/owners.h"
#include "base/paths.h"
#include "builtins/system/int_control/int_control.h"
#include "builtins/system/programs/process_list.h"
#include "builtins/system/windows/window_names.h"
#include "core/builtins/log_off.h"
#include "core/script/pump.h"

namespace {

constexpr DWORD kPause = 500;
constexpr int kDefaultRetries = 7;

enum LookupFlag { kThisSessionOnly = 1, kByProcessId = 2 };

// The id of the first process of this terminal session that `matches(id, fileName)`, or 0. Nothing when Windows does
// not tell.
template <class Matches>
std::optional<DWORD> FindInSession(Matches matches) {
  Owned<wchar_t*, WTSFreeMemory> session;
  Owned<WTS_PROCESS_INFOW*, WTSFreeMemory> processes;
  DWORD size = 0, count = 0;
  if (!WTSQuerySessionInformationW(WTS_CURRENT_SERVER_HANDLE, WTS_CURRENT_SESSION, WTSSessionId, session.Receive(),
                                   &size) ||
      !WTSEnumerateProcessesW(WTS_CURRENT_SERVER_HANDLE, 0, 1, processes.Receive(), &count)) {
    return std::nullopt;
  }
  const DWORD sessionId = *reinterpret_cast<const DWORD*>(session.Get());
  for (const WTS_PROCESS_INFOW& process : std::span(processes.Get(), count)) {
    if (process.SessionId == sessionId && matches(process.ProcessId, CText(process.pProcessName))) {
      return process.ProcessId;
    }
  }
  return 0;
}

// 0 when there is no such process, and nothing when the lookup itself fails.
std::optional<DWORD> FindProcessId(BDS& bds, std::wstring_view name, int flags) {
  const bool byId = flags & kByProcessId;
  const auto wantedId = static_cast<DWORD>(TextToInt(name));
  const PathParts wanted = SplitPath(name);
  if (!byId && wanted.root.empty()) {
    ReportLastError(bds, ERROR_SUCCESS, "'Invalid application name'", Tell::ErrorInfoToo);
    return std::nullopt;
  }
  if (flags & kThisSessionOnly) {
    const auto found = FindInSession([&](DWORD id, std::wstring_view fileName) {
      const PathParts parts = SplitPath(fileName);
      return byId ? id == wantedId
                  : EqualsNoCase(parts.root, wanted.root) &&
                        (wanted.extension.empty() || EqualsNoCase(parts.extension, wanted.extension));
    });
    if (found) return found;
  }
  const auto processes = ListProcesses(bds, Tell::ErrorInfoToo);
  if (!processes) return std::nullopt;
  const auto found = std::ranges::find_if(*processes, [&](const ProcessEntry& process) {
    return byId ? process.id == wantedId
                : EqualsNoCase(process.name, wanted.root) || EqualsNoCase(process.name, wanted.fileName);
  });
  return found == processes->end() ? 0 : found->id;
}

// False when the run is to stop.
bool PauseBriefly(BDS& bds) {
  TimedMessageWait(bds, kPause);
  return !bds.run.exitRequested;
}

std::optional<DWORD> LookUp(const Call& call) {
  return FindProcessId(call.bds, Widen(call.Text<char>(1)), call.Int(2));
}

// The last lookup decides, so that a program that only starts another and ends is not taken for running.
bool IsRunning(const Call& call) {
  for (int retries = call.Int(2) & kByProcessId ? 0 : call.Int(3, kDefaultRetries);; --retries) {
    const auto id = LookUp(call);
    if (!id || (*id == 0 && !PauseBriefly(call.bds))) return false;
    if (retries <= 0) return *id != 0;
  }
}

void AppExist(Call& call) { call.Return(IsRunning(call)); }

void AppWaitClose(Call& call) {
  if (!IsRunning(call)) return;
  for (;;) {
    PumpMessages(call.bds);
    if (call.bds.run.exitRequested) return call.Return(1);
    const auto id = PauseBriefly(call.bds) ? LookUp(call) : std::nullopt;
    if (!id || *id == 0) return call.Return(id.has_value());
  }
}

bool EndProcess(BDS& bds, DWORD id) {
  if (id == 0) return false;
  // The user's own processes can be ended without it.
  EnablePrivilege(bds, "SeDebugPrivilege");
  const UniqueHandle process(OpenProcess(PROCESS_TERMINATE, FALSE, id));
  return process && TerminateProcess(process.Get(), 0);
}

bool AskToClose(BDS& bds, HWND window, UINT message, WPARAM wParam) {
  SendMessageW(window, message, wParam, 0);
  PumpMessages(bds);
  return PauseBriefly(bds) && !IsWindow(window);
}

enum NameType { kCloseWindow, kSignalWindow, kEndWindowProcess, kEndNamedProcess };

bool TerminateApp(BDS& bds, std::wstring_view name, int64_t type, int flags) {
  constexpr UINT kStopScriptMessage = WM_USER + 24;
  if (type == kEndNamedProcess) {
    return EndProcess(bds, FindProcessId(bds, name, flags == kThisSessionOnly ? flags : 0).value_or(0));
  }
  const HWND window = name.empty() ? bds.host.dialogOwner : FindTopLevelWindow(bds, name);
  if (!IsWindow(window)) return Fail(bds, Message::IntControlWindowNotFound);
  switch (type) {
    case kCloseWindow:
      if (window != bds.host.dialogOwner) return AskToClose(bds, window, WM_SYSCOMMAND, SC_CLOSE);
      bds.error = Message::Exit;
      return true;
    case kSignalWindow:
      return AskToClose(bds, window, kStopScriptMessage, 0);
    case kEndWindowProcess:
      return EndProcess(bds, WindowProcessId(window));
    default:
      return Fail(bds, Message::TerminateAppInvalidNameType);
  }
}

void TerminateAppBuiltin(Call& call) {
  call.Return(TerminateApp(call.bds, call.Text<wchar_t>(1), call.Int(2), call.Int(3)));
}

const PostingBuiltinGroup kProcessBuiltins = {
    {Keyword::AppExist, AppExist},
    {Keyword::AppWaitClose, AppWaitClose},
    {Keyword::TerminateApp, TerminateAppBuiltin},
};

template <NameType Type>
void RequestClose(IntControlCall& request) {
  request.Answer(TerminateApp(request.bds, Widen(request.Text(1)), Type, 0));
}

void RequestEnd(IntControlCall& request) {
  const int64_t type = int64_t{kEndWindowProcess} + request.Int(2);
  request.Answer(TerminateApp(request.bds, Widen(request.Text(1)), type, request.Int(3)));
}

const IntControlGroup kProcessRequests = {
    {47, RequestClose<kCloseWindow>}, {48, RequestClose<kSignalWindow>}, {56, RequestEnd}};

}  // namespace
