// The IntControl requests that act on the whole machine: its clock, its power and the user's session.
#include "base/dates.h"
#include "builtins/system/int_control/int_control.h"
#include "core/builtins/log_off.h"

namespace {

constexpr char kShutdownPrivilege[] = "SeShutdownPrivilege";

bool RequirePrivilege(IntControlCall& request, const char* privilege, Message refusal) {
  request.Answer("0");
  return EnablePrivilege(request.bds, privilege) || Fail(request.bds, refusal);
}

void PretendScreenSaver(IntControlCall& request) {
  const int running = request.Int(1);
  BOOL previous = FALSE;
  request.Answer((running == 0 || running == 1) &&
                 SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, running, &previous, 0));
}

void SetClock(IntControlCall& request) {
  const auto time = ParseYmdHms(request.Text(1));
  if (!time) return request.Fail(Message::IntControlInvalidYmdHmsDateString);
  if (!RequirePrivilege(request, "SeSystemtimePrivilege", Message::IntControlCannotSetNtSecurityPrivilege)) return;
  const SYSTEMTIME local = ToSystemTime(*time);
  // The first call still converts with the daylight saving of the old date.
  SetLocalTime(&local);
  request.Answer(SetLocalTime(&local) != FALSE);
}

void EndSessionWith(IntControlCall& request, UINT flags) {
  request.Answer("0");
  if (flags != EWX_LOGOFF &&
      !RequirePrivilege(request, kShutdownPrivilege, Message::RequestIgnoredNtSecurityViolation)) {
    return;
  }
  RequestLogOff(request.bds, request.Int(2) ? flags | EWX_FORCE : flags);
}

void LogOff(IntControlCall& request) { EndSessionWith(request, EWX_LOGOFF); }

void Restart(IntControlCall& request) { EndSessionWith(request, EWX_REBOOT); }

void ShutDown(IntControlCall& request) {
  const bool powersOff = request.Int(3) == 0 || request.Int(3) == 2;
  EndSessionWith(request, powersOff ? EWX_SHUTDOWN | EWX_POWEROFF : EWX_SHUTDOWN);
}

void Suspend(IntControlCall& request) {
  if (!RequirePrivilege(request, kShutdownPrivilege, Message::IntControlCannotSetNtSecurityPrivilege)) return;
  request.Answer(SetSystemPowerState(request.Int(1), request.Int(2)) != FALSE);
}

const IntControlGroup kMachineRequests = {
    {57, PretendScreenSaver}, {58, SetClock}, {66, LogOff}, {67, Restart}, {68, ShutDown}, {69, Suspend},
};

}  // namespace
