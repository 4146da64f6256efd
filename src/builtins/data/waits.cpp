// Pausing the script. Messages are served meanwhile, so script code may run, and wait in its turn.
#include "base/dates.h"
#include "core/diagnostics/error_info.h"
#include "core/language/call.h"
#include "core/script/pump.h"

namespace {

constexpr double kTimerUnitsPerSecond = 1e7;
constexpr double kMostTimerUnits = 1e18;
constexpr DWORD kClockPollMilliseconds = 100;

void FailWait(BDS& bds, const char* function) {
  if (const DWORD code = GetLastError()) ReportLastError(bds, code, function);
  bds.error = Message::FunctionFailed;
}

void WaitableTimerWait(BDS& bds, int64_t units) {
  const UniqueHandle timer(CreateWaitableTimerW(nullptr, TRUE, nullptr));
  if (!timer) return FailWait(bds, "CreateWaitableTimerW");
  const LARGE_INTEGER due = {.QuadPart = -units};
  if (!SetWaitableTimer(timer.Get(), &due, 0, nullptr, nullptr, FALSE)) return FailWait(bds, "SetWaitableTimer");
  if (WaitPumping(bds, timer.Get(), INFINITE) == WaitResult::Interrupted && !bds.run.exitRequested) {
    FailWait(bds, "MsgWaitForMultipleObjects");
  }
}

// A negative time waits just as long, by the tick count instead of a timer.
void TimeDelayWait(Call& call) {
  const double seconds = call.Float(1);
  if (seconds >= 0) {
    WaitableTimerWait(call.bds, static_cast<int64_t>(std::min(seconds * kTimerUnitsPerSecond, kMostTimerUnits)));
  } else if (seconds < 0) {
    TimedMessageWait(call.bds, static_cast<DWORD>(std::min<double>(-seconds * 1000, INFINITE - 1)));
  }
  call.Return(1);
}

// A text whose date is all zeros names the next time that the clock shows its time of day.
std::optional<YmdHms> ReadWaitTarget(std::string_view text) {
  auto target = ParseYmdHms(text, DateCheck::TimeOnly);
  if (!target || std::ranges::count(text, ':') != 5) return std::nullopt;
  if (target->year != 0 || target->month != 0 || target->day != 0) return ParseYmdHms(text);
  const YmdHms now = LocalTimeNow();
  target = {now.year, now.month, now.day, target->hour, target->minute, target->second};
  return *target < now ? AddInterval(*target, {.day = 1}) : target;
}

void TimeWait(Call& call) {
  const auto target = ReadWaitTarget(call.Text<char>(1));
  if (!target) return call.Fail(Message::TimeWaitBadFormat);
  do {
    PumpMessages(call.bds);
    TimedMessageWait(call.bds, kClockPollMilliseconds);
  } while (!call.bds.run.exitRequested && LocalTimeNow() < *target);
  call.Return(1);
}

const PostingBuiltinGroup kWaitBuiltins = {
    {Keyword::Delay, TimeDelayWait},
    {Keyword::TimeDelay, TimeDelayWait},
    {Keyword::TimeWait, TimeWait},
};

}  // namespace
