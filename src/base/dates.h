// Dates, times and intervals, and their one text form, "2024:02:29:23:59:59".
#pragma once

#include <windows.h>

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct YmdHms {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  auto operator<=>(const YmdHms&) const = default;
};

// What a text must hold besides digits and two or five colons. The numbers are the modes of the export ParseYMDHMS.
enum class DateCheck { SyntaxOnly, DateAndTime, DateOnly, TimeOnly };
// Whether a year of up to two digits means 1950 to 2049.
enum class ShortYears { AsWritten, Expand };

std::optional<YmdHms> ParseYmdHms(std::string_view text, DateCheck check = DateCheck::DateAndTime,
                                  ShortYears years = ShortYears::Expand);
// The same for callers who also look at the fields of a text that is refused.
bool ParseYmdHms(std::string_view text, YmdHms& fields, DateCheck check, ShortYears years);

std::string YmdHmsText(const YmdHms& time, bool fourDigitYear = true);

YmdHms ToYmdHms(const SYSTEMTIME& time);
SYSTEMTIME ToSystemTime(const YmdHms& time);
YmdHms LocalTimeNow();

// The local time in the user's regional form, after the day's name. `dayNames` has three characters for each day from
// Sunday on: MessageText(Message::WeekdayNames).
std::string TimeDateText(std::string_view dayNames);
// What WIN.INI puts between hours, minutes and seconds.
char TimeSeparator();

// ---- Arithmetic, in the Gregorian calendar ----

int DaysInMonth(int64_t year, int month);
// The first of January of the year 0 is day 1.
int64_t DayNumber(const YmdHms& date);
YmdHms DateOfDay(int dayNumber);
int SecondOfDay(const YmdHms& time);

// Years and months go first, with the day held inside the month. Nothing when the year would be negative or too large.
std::optional<YmdHms> AddInterval(const YmdHms& time, const YmdHms& interval);
std::optional<YmdHms> SubtractInterval(const YmdHms& time, const YmdHms& interval);
// Field by field, with borrows. Nothing when `later` is the earlier one.
std::optional<YmdHms> IntervalBetween(const YmdHms& later, const YmdHms& earlier);
