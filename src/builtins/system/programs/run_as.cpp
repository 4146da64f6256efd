#include "builtins/system/programs/run_as.h"

#include "base/owners.h"
#include "base/windows_version.h"
#include "builtins/system/information/computer_name.h"
#include "builtins/system/programs/user_access.h"

namespace {

constexpr std::wstring_view kThisComputer = L".";

// The arguments that all three ways of creating a process share. Windows may write into the command line.
struct Creation {
  Creation(const BDS& bds, const ProcessRequest& request)
      : commandLine(request.commandLine),
        directory(NullIfEmpty(request.directory)),
        flags(bds.settings.createProcessFlags),
        startup{.cb = sizeof startup,
                .dwFlags = STARTF_USESHOWWINDOW | STARTF_FORCEONFEEDBACK,
                .wShowWindow = static_cast<WORD>(request.showCommand)} {}

  std::wstring commandLine;
  const wchar_t* directory;
  DWORD flags;
  STARTUPINFOW startup;
};

bool CreateAsCaller(Creation creation, PROCESS_INFORMATION& started) {
  return CreateProcessW(nullptr, creation.commandLine.data(), nullptr, nullptr, FALSE, creation.flags, nullptr,
                        creation.directory, &creation.startup, &started);
}

bool CreateUnderToken(const HostLink& host, Creation creation, PROCESS_INFORMATION& started) {
  wchar_t desktop[] = L"winsta0\\default";
  if (host.runAsFlags & kRunOnUserDesktop) {
    creation.startup.lpDesktop = desktop;
    creation.flags |= CREATE_NEW_CONSOLE;
  }
  return CreateProcessAsUserW(host.runAsToken, nullptr, creation.commandLine.data(), nullptr, nullptr, FALSE,
                              creation.flags, nullptr, creation.directory, &creation.startup, &started);
}

bool CreateWithLogon(const Credentials& who, const wchar_t* password, Creation creation, PROCESS_INFORMATION& started) {
  // Not every system sets the last error here, and a stale "access denied" would start the fallback.
  SetLastError(ERROR_SUCCESS);
  return CreateProcessWithLogonW(who.user.c_str(), who.domain.c_str(), password, who.logonFlags, nullptr,
                                 creation.commandLine.data(), creation.flags, nullptr, creation.directory,
                                 &creation.startup, &started);
}

// While it lives the thread may impersonate and a token may be installed; then all is as it was before.
class IdentityKeeper {
 public:
  explicit IdentityKeeper(BDS& bds)
      : bds_(bds),
        token_(bds.host.runAsToken, nullptr),
        station_(bds.host.runAsWindowStation, nullptr),
        flags_(bds.host.runAsFlags) {
    OpenThreadToken(GetCurrentThread(), TOKEN_IMPERSONATE, TRUE, threadToken_.Receive());
  }
  ~IdentityKeeper() {
    RevertToSelf();
    SetRunAsToken(bds_, nullptr, 0);
    if (threadToken_) SetThreadToken(nullptr, threadToken_.Get());
  }

 private:
  BDS& bds_;
  Restorer<HANDLE> token_;
  Restorer<HWINSTA> station_;
  Restorer<uint32_t> flags_;
  UniqueHandle threadToken_;
};

// The long way, for callers such as services to whom Windows refuses the short one.
bool CreateAfterLogon(BDS& bds, const Credentials& who, const Creation& creation, PROCESS_INFORMATION& started) {
  UniqueHandle token;
  if (!LogonUserW(who.user.c_str(), who.domain.c_str(), who.password.c_str(), LOGON32_LOGON_INTERACTIVE,
                  LOGON32_PROVIDER_DEFAULT, token.Receive())) {
    return ReportFailedCall(bds, "LogonUserW");
  }
  if (!LoadUserProfileHive(bds, token.Get())) return false;
  const IdentityKeeper keeper(bds);
  if (!ImpersonateLoggedOnUser(token.Get())) return ReportFailedCall(bds, "ImpersonateLoggedOnUser");
  SetRunAsToken(bds, token.Release(), kRunOnUserDesktop | kProfileLoaded);
  return GrantWinstaAccess(bds, bds.host.runAsToken) && CreateUnderToken(bds.host, creation, started);
}

bool HasLogonFallback() {
  const OSVERSIONINFOEXA version = WindowsVersion();
  return version.dwMinorVersion >= 2 || (version.dwMinorVersion == 1 && version.wServicePackMajor >= 2);
}

bool CreateWithCredentials(BDS& bds, Credentials who, const Creation& creation, PROCESS_INFORMATION& started) {
  if (CreateWithLogon(who, who.password.c_str(), creation, started)) return true;
  const DWORD firstError = GetLastError();
  const LastErrorKeeper reportsFirstError;

  const bool isLocal = who.domain == kThisComputer;
  const std::wstring computer = isLocal ? ComputerName().value_or(std::wstring(kThisComputer)) : L"";
  if (isLocal) who.domain = computer;

  DWORD error = firstError;
  if (isLocal && (error == ERROR_LOGON_FAILURE || error == ERROR_NO_LOGON_SERVERS)) {
    if (CreateWithLogon(who, who.password.c_str(), creation, started)) return true;
    error = GetLastError();
  }
  if (error == ERROR_LOGON_FAILURE && who.password.empty()) return CreateWithLogon(who, nullptr, creation, started);
  return error == ERROR_ACCESS_DENIED && HasLogonFallback() && CreateAfterLogon(bds, who, creation, started);
}

}  // namespace

HANDLE SetRunAsToken(BDS& bds, HANDLE token, uint32_t flags) {
  HostLink& host = bds.host;
  const HANDLE previous = std::exchange(host.runAsToken, token);
  if (token) {
    host.runAsFlags = flags;
    host.runAsWindowStation = GetProcessWindowStation();
  } else {
    if (const HWINSTA station = std::exchange(host.runAsWindowStation, nullptr)) SetProcessWindowStation(station);
    if (previous) CloseHandle(previous);
  }
  return previous;
}

bool LaunchProcess(BDS& bds, const ProcessRequest& request, PROCESS_INFORMATION& started) {
  const Creation creation(bds, request);
  if (request.credentials) return CreateWithCredentials(bds, *request.credentials, creation, started);
  return bds.host.runAsToken ? CreateUnderToken(bds.host, creation, started) : CreateAsCaller(creation, started);
}
