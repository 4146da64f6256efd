#include "core/builtins/log_off.h"

#include "base/program_trust.h"
#include "core/diagnostics/error_info.h"
#include "core/language/call.h"

namespace {

void EndSession(Call& call) { call.Return(RequestLogOff(call.bds, EWX_LOGOFF)); }

const PostingBuiltinGroup kLogOffBuiltins = {{Keyword::EndSession, EndSession}};

}  // namespace

bool RequestLogOff(BDS& bds, UINT flags) {
  constexpr DWORD kReason = SHTDN_REASON_FLAG_PLANNED | SHTDN_REASON_MAJOR_APPLICATION | SHTDN_REASON_MINOR_MAINTENANCE;
  if (!ExitWindowsEx(flags, kReason)) return false;
  bds.run.exitRequested = bds.run.breakSeen = true;
  bds.run.reportBreak = false;
  return true;
}

bool EnablePrivilege(BDS& bds, const char* privilege) {
  const char* failedCall = TryEnablePrivilege(privilege, bds.host.runAsToken ? TokenOf::Thread : TokenOf::Process);
  if (failedCall) ReportLastError(bds, GetLastError(), failedCall, Tell::ErrorInfoToo);
  return !failedCall;
}
