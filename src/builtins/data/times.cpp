// The clock, day numbers and the arithmetic of date-time texts.
#include "base/dates.h"
#include "core/diagnostics/message_texts.h"
#include "core/language/call.h"

namespace {

void ReturnTime(Call& call, const std::optional<YmdHms>& time, Message failure = Message::None) {
  time ? call.Return(YmdHmsText(*time, call.bds.settings.fourDigitYears != 0)) : call.Fail(failure);
}

void TimeDate(Call& call) { call.Return(TimeDateText(MessageText(Message::WeekdayNames))); }

void TimeYmdHms(Call& call) { ReturnTime(call, LocalTimeNow()); }

void GetExactTime(Call& call) {
  const char mark = TimeSeparator();
  SYSTEMTIME now;
  GetLocalTime(&now);
  call.Return(
      Format("%02d%c%02d%c%02d%c%02d", now.wHour, mark, now.wMinute, mark, now.wSecond, mark, now.wMilliseconds / 10));
}

void TimeJulianDay(Call& call) {
  const auto date = ParseYmdHms(call.Text<char>(1), DateCheck::DateOnly);
  date ? call.Return(DayNumber(*date)) : call.Fail(Message::BadTimeParameter);
}

void TimeJulToYmd(Call& call) {
  if (call.Int(1) < 1) return call.Fail(Message::TimeJulToYmdInvalidJulianDate);
  YmdHms date = DateOfDay(call.Int(1));
  date.year %= 10000;
  ReturnTime(call, date);
}

// Combines the time of argument 1 with the time or interval of argument 2.
template <auto Combine, DateCheck Second, Message Error>
void TimeArithmetic(Call& call) {
  const auto first = ParseYmdHms(call.Text<char>(1));
  const auto second = ParseYmdHms(call.Text<char>(2), Second);
  ReturnTime(call, first && second ? Combine(*first, *second) : std::nullopt, Error);
}

void TimeDiffDaysOrSecs(Call& call) {
  constexpr int kMostDaysInSeconds = 22000;
  const auto first = ParseYmdHms(call.Text<char>(1));
  const auto second = ParseYmdHms(call.Text<char>(2));
  if (!first || !second) return call.Fail(Message::TimeDiffBadTime);
  const int64_t days = DayNumber(*first) - DayNumber(*second);
  if (call.Id() == Keyword::TimeDiffDays) return call.Return(days);
  if (std::abs(days) > kMostDaysInSeconds) return call.Fail(Message::TimeDiffOutOfRange);
  call.Return(days * 24 * 60 * 60 + SecondOfDay(*first) - SecondOfDay(*second));
}

const BuiltinGroup kTimeBuiltins = {
    {Keyword::DateTime, TimeDate},
    {Keyword::GetExactTime, GetExactTime},
    {Keyword::TimeAdd, TimeArithmetic<AddInterval, DateCheck::SyntaxOnly, Message::TimeAddFailed>},
    {Keyword::TimeDate, TimeDate},
    {Keyword::TimeDiff, TimeArithmetic<IntervalBetween, DateCheck::DateAndTime, Message::TimeSubtractFailed>},
    {Keyword::TimeDiffDays, TimeDiffDaysOrSecs},
    {Keyword::TimeDiffSecs, TimeDiffDaysOrSecs},
    {Keyword::TimeJulianDay, TimeJulianDay},
    {Keyword::TimeJulToYmd, TimeJulToYmd},
    {Keyword::TimeSubtract, TimeArithmetic<SubtractInterval, DateCheck::SyntaxOnly, Message::TimeSubtractFailed>},
    {Keyword::TimeYmdHms, TimeYmdHms},
};

}  // namespace

int ParseYMDHMS(const char* text, int32_t fields[6], int mode, int expandShortYear) {
  if (!text || !fields) return 0;
  const bool knownMode = mode >= 0 && mode <= static_cast<int>(DateCheck::TimeOnly);
  YmdHms time{fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]};
  const bool accepted = ParseYmdHms(text, time, knownMode ? static_cast<DateCheck>(mode) : DateCheck::DateAndTime,
                                    expandShortYear ? ShortYears::Expand : ShortYears::AsWritten);
  std::ranges::copy(std::array{time.year, time.month, time.day, time.hour, time.minute, time.second}, fields);
  return accepted;
}
