#include "base/dates.h"

#include <climits>

#include "base/text.h"

namespace {

constexpr int kSecondsPerDay = 86400;
constexpr int kDaysPer400Years = 146097;
// Days are counted from a first of March, so that a leap day ends its year. This is the day number of 0000:03:01.
constexpr int kFirstOfMarch = 61;
constexpr int kLastShortYearOf2000s = 49;

int64_t FloorDivide(int64_t a, int64_t b) { return a / b - (a % b < 0); }
int FloorModulo(int64_t a, int64_t b) { return static_cast<int>(a - FloorDivide(a, b) * b); }

bool ReadFields(std::string_view text, YmdHms& time) {
  if (text.find("::") != text.npos) return false;
  time = {};
  int* const fields[] = {&time.year, &time.month, &time.day, &time.hour, &time.minute, &time.second};
  size_t colons = 0;
  for (const char c : text) {
    if (c == ':') {
      if (++colons == std::size(fields)) return false;
      continue;
    }
    const int64_t value = *fields[colons] * int64_t{10} + (c - '0');
    if (!IsDigit(c) || value > INT_MAX) return false;
    *fields[colons] = static_cast<int>(value);
  }
  return colons == 2 || colons == 5;
}

int64_t DayNumber(int64_t year, int month, int day) {
  const int64_t y = year - (month <= 2);
  const int64_t leapDays = FloorDivide(y, 4) - FloorDivide(y, 100) + FloorDivide(y, 400);
  return kFirstOfMarch + 365 * y + leapDays + ((month + 9) % 12 * 153 + 2) / 5 + day - 1;
}

// Nothing when the year is negative or does not fit.
std::optional<YmdHms> TimeOfDayNumber(int64_t dayNumber, int second) {
  const int64_t era = FloorDivide(dayNumber - kFirstOfMarch, kDaysPer400Years);
  const int dayOfEra = FloorModulo(dayNumber - kFirstOfMarch, kDaysPer400Years);
  const int yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int monthFromMarch = (5 * dayOfYear + 2) / 153;
  const int month = (monthFromMarch + 2) % 12 + 1;
  const int day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
  const int64_t year = era * 400 + yearOfEra + (month <= 2);
  if (year < 0 || year > INT_MAX) return std::nullopt;
  return YmdHms{static_cast<int>(year), month, day, second / 3600, second / 60 % 60, second % 60};
}

std::optional<YmdHms> Shift(const YmdHms& time, const YmdHms& interval, int64_t sign) {
  const int64_t months = (time.year + sign * interval.year) * 12 + time.month - 1 + sign * interval.month;
  const int64_t year = FloorDivide(months, 12);
  const int month = FloorModulo(months, 12) + 1;
  const int64_t day = DayNumber(year, month, std::min(time.day, DaysInMonth(year, month))) + sign * interval.day;
  const int64_t seconds =
      SecondOfDay(time) + sign * ((interval.hour * int64_t{60} + interval.minute) * 60 + interval.second);
  return TimeOfDayNumber(day + FloorDivide(seconds, kSecondsPerDay), FloorModulo(seconds, kSecondsPerDay));
}

std::string RegionalSetting(const char* key, const char* fallback, size_t maxLength) {
  std::string text(maxLength + 1, '\0');
  text.resize(GetProfileStringA("intl", key, fallback, text.data(), static_cast<DWORD>(text.size())));
  return text;
}

char RegionalSeparator(const char* key, const char* fallback) {
  const std::string text = RegionalSetting(key, fallback, 1);
  return text.empty() ? fallback[0] : text[0];
}

std::string ProfileDateText(const SYSTEMTIME& now) {
  enum Order { kMonthFirst, kDayFirst };
  const char mark = RegionalSeparator("SDATE", "/");
  const bool longYear = RegionalSetting("sShortDate", "M/d/yy", 80).find("yyy") != std::string::npos;
  const std::string year = longYear ? Format("%04d", now.wYear) : Format("%02d", now.wYear % 100);
  switch (GetProfileIntA("intl", "IDATE", kMonthFirst)) {
    case kMonthFirst:
      return Format("%2d%c%02d%c%s", now.wMonth, mark, now.wDay, mark, year.c_str());
    case kDayFirst:
      return Format("%2d%c%02d%c%s", now.wDay, mark, now.wMonth, mark, year.c_str());
    default:
      return Format("%s%c%02d%c%02d", year.c_str(), mark, now.wMonth, mark, now.wDay);
  }
}

std::string ProfileTimeText(const SYSTEMTIME& now) {
  const char mark = TimeSeparator();
  const auto clock = [&](int hour) { return Format("%2d%c%02d%c%02d", hour, mark, now.wMinute, mark, now.wSecond); };
  if (GetProfileIntA("intl", "ITIME", 0) != 0) return clock(now.wHour);
  return clock((now.wHour + 11) % 12 + 1) + ' ' +
         (now.wHour < 12 ? RegionalSetting("S1159", "AM", 4) : RegionalSetting("S2359", "PM", 4));
}

}  // namespace

bool ParseYmdHms(std::string_view text, YmdHms& time, DateCheck check, ShortYears years) {
  if (!ReadFields(text, time)) return false;
  if (check == DateCheck::SyntaxOnly) return true;
  if (check == DateCheck::DateOnly) {
    if (time.hour == 24) time.hour = 0;
  } else if (time.hour > 23 || time.minute > 59 || time.second > 59) {
    return false;
  }
  if (check == DateCheck::TimeOnly) return true;

  const size_t yearDigits = text.find(':');
  if (time.day == 0 || time.month == 0 || time.month > 12 || yearDigits > 4) return false;
  if (years == ShortYears::Expand && yearDigits <= 2) time.year += time.year > kLastShortYearOf2000s ? 1900 : 2000;
  return time.day <= DaysInMonth(time.year, time.month);
}

std::optional<YmdHms> ParseYmdHms(std::string_view text, DateCheck check, ShortYears years) {
  YmdHms time;
  return ParseYmdHms(text, time, check, years) ? std::optional(time) : std::nullopt;
}

std::string YmdHmsText(const YmdHms& time, bool fourDigitYear) {
  return Format("%0*d:%02d:%02d:%02d:%02d:%02d", fourDigitYear ? 4 : 2, fourDigitYear ? time.year : time.year % 100,
                time.month, time.day, time.hour, time.minute, time.second);
}

YmdHms ToYmdHms(const SYSTEMTIME& time) {
  return {time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond};
}

SYSTEMTIME ToSystemTime(const YmdHms& time) {
  const auto word = [](int field) { return static_cast<WORD>(field); };
  return {word(time.year),   word(time.month),  0, word(time.day), word(time.hour),
          word(time.minute), word(time.second), 0};
}

YmdHms LocalTimeNow() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return ToYmdHms(now);
}

std::string TimeDateText(std::string_view dayNames) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  const std::string dayName(dayNames.substr(std::min<size_t>(3 * now.wDayOfWeek, dayNames.size()), 3));
  char date[40];
  char time[40];
  if (GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &now, nullptr, date, sizeof date) &&
      GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &now, nullptr, time, sizeof time)) {
    return dayName + ' ' + date + ' ' + time;
  }
  return dayName + ' ' + ProfileDateText(now) + ' ' + ProfileTimeText(now);
}

char TimeSeparator() { return RegionalSeparator("STIME", ":"); }

int DaysInMonth(int64_t year, int month) {
  if (month == 2) return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0) ? 29 : 28;
  return month == 4 || month == 6 || month == 9 || month == 11 ? 30 : 31;
}

int64_t DayNumber(const YmdHms& date) { return DayNumber(date.year, date.month, date.day); }

YmdHms DateOfDay(int dayNumber) { return TimeOfDayNumber(dayNumber, 0).value_or(YmdHms{}); }

int SecondOfDay(const YmdHms& time) { return (time.hour * 60 + time.minute) * 60 + time.second; }

std::optional<YmdHms> AddInterval(const YmdHms& time, const YmdHms& interval) { return Shift(time, interval, 1); }

std::optional<YmdHms> SubtractInterval(const YmdHms& time, const YmdHms& interval) { return Shift(time, interval, -1); }

std::optional<YmdHms> IntervalBetween(const YmdHms& later, const YmdHms& earlier) {
  const int difference = SecondOfDay(later) - SecondOfDay(earlier);
  const int seconds = FloorModulo(difference, kSecondsPerDay);
  int days = later.day - earlier.day - (difference < 0);
  int months = (later.year - earlier.year) * 12 + later.month - earlier.month;
  if (days < 0) {
    // February is borrowed at its length in the earlier time's year.
    days += std::max(DaysInMonth(earlier.year, (later.month + 10) % 12 + 1), earlier.day);
    --months;
  }
  if (months < 0) return std::nullopt;
  return YmdHms{months / 12, months % 12, days, seconds / 3600, seconds / 60 % 60, seconds % 60};
}
