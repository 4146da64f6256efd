// Reading and setting the time stamps of files.
#include "builtins/files/file_times.h"

#include "base/dates.h"
#include "base/file_io.h"
#include "base/paths.h"
#include "builtins/files/file_list.h"
#include "core/language/call.h"

namespace {

enum TimeField { kCreated = 1, kWritten, kAccessed };

// What a stamp counts as when it cannot be expressed.
constexpr SYSTEMTIME kDosEpoch = {.wYear = 1980, .wMonth = 1, .wDay = 1};
constexpr int kLastDosYear = 2107;

std::optional<SYSTEMTIME> LocalTimeOf(FILETIME stamp) {
  FILETIME local;
  SYSTEMTIME time;
  if (!FileTimeToLocalFileTime(&stamp, &local) || !FileTimeToSystemTime(&local, &time)) return std::nullopt;
  return time;
}

uint32_t DosTimeCode(SYSTEMTIME time) {
  if (time.wYear < kDosEpoch.wYear || time.wYear > kLastDosYear) time = kDosEpoch;
  const uint32_t date = (time.wYear - kDosEpoch.wYear) << 9 | time.wMonth << 5 | time.wDay;
  return date << 16 | time.wHour << 11 | time.wMinute << 5 | time.wSecond / 2;
}

uint64_t Milliseconds(FILETIME stamp) { return (uint64_t{stamp.dwHighDateTime} << 32 | stamp.dwLowDateTime) / 10000; }

// ---- The regional form from WIN.INI, for a time that the locale functions refuse ----

std::string RegionalSetting(const char* key, const char* fallback, size_t maxLength) {
  std::string value(maxLength + 1, '\0');
  value.resize(GetProfileStringA("INTL", key, fallback, value.data(), static_cast<DWORD>(value.size())));
  return value;
}

std::string ProfileDateText(const SYSTEMTIME& time) {
  enum Order { kMonthFirst, kDayFirst };
  const char separator = RegionalSetting("SDATE", "/", 1)[0];
  const bool longYear = RegionalSetting("sShortDate", "M/d/yy", MAX_PATH).find("yyy") != std::string::npos;
  const std::string year = longYear ? Format("%04d", time.wYear) : Format("%02d", time.wYear % 100);
  switch (GetProfileIntA("INTL", "IDATE", kMonthFirst)) {
    case kMonthFirst:
      return Format("%2d%c%02d%c", time.wMonth, separator, time.wDay, separator) + year;
    case kDayFirst:
      return Format("%2d%c%02d%c", time.wDay, separator, time.wMonth, separator) + year;
    default:
      return year + Format("%c%02d%c%02d", separator, time.wMonth, separator, time.wDay);
  }
}

std::string ProfileTimeText(const SYSTEMTIME& time) {
  const auto clock = [&](int hour) { return Format("%2d%c%02d", hour, TimeSeparator(), time.wMinute); };
  if (GetProfileIntA("INTL", "ITIME", 0) != 0) return clock(time.wHour);
  return clock((time.wHour + 11) % 12 + 1) +
         (time.wHour < 12 ? RegionalSetting("S1159", "AM", 4) : RegionalSetting("S2359", "PM", 4));
}

// ---- Reading ----

std::optional<FILETIME> WriteTimeArgument(Call& call) {
  if (const auto entry = FindFirstEntry(call.Text<wchar_t>(1))) return entry->written;
  return Fail(call.bds, Message::FileTimeGetFileNotFound);
}

void FileTimeGet(Call& call) {
  const auto stamp = WriteTimeArgument(call);
  call.Return(stamp ? FileDateTimeText(*stamp) : "");
}

void FileYmdHms(Call& call) {
  if (const auto stamp = WriteTimeArgument(call)) call.Return(FormatFileTimeYmdHms(call.bds, *stamp));
}

void FileTimeCode(Call& call) {
  if (const auto stamp = WriteTimeArgument(call)) call.Return(DosTimeCode(LocalTimeOf(*stamp).value_or(kDosEpoch)));
}

bool RequireTimeField(BDS& bds, int field) {
  return (field >= kCreated && field <= kAccessed) || Fail(bds, Message::FileTimeGetInvalidTimeField);
}

void FileTimeGetEx(Call& call) {
  std::wstring name(call.Text<wchar_t>(1));
  const int field = call.Int(2);
  if (name.empty() || HoldsWildcards(name)) return call.Fail(Message::FileTimeGetFileNotFound);
  if (!RequireTimeField(call.bds, field)) return;

  const bool isRoot = name.size() == 3 && HasDrive(name);
  if (!isRoot && IsSlash(name.back())) name.pop_back();
  const auto entry = FindFirstEntry(name);
  if (!entry) return call.Fail(Message::FileTimeGetFileNotFound);
  const FILETIME stamps[] = {entry->created, entry->written, entry->accessed};
  call.Return(FormatFileTimeYmdHms(call.bds, stamps[field - kCreated]));
}

// ---- Setting ----

bool SetStamp(BDS& bds, const std::wstring& name, const std::optional<YmdHms>& time, int field) {
  if (!time) return Fail(bds, Message::TimeDiffBadTime);
  const SYSTEMTIME fields = ToSystemTime(*time);
  FILETIME local, stamp;
  if (fields.wYear != time->year || !SystemTimeToFileTime(&fields, &local) ||
      !LocalFileTimeToFileTime(&local, &stamp)) {
    return Fail(bds, Message::FileTimeSetInvalidDatetime);
  }
  const UniqueHandle file = OpenForWriting(name, OPEN_EXISTING, FILE_SHARE_READ);
  const auto stampFor = [&](TimeField which) { return which == field ? &stamp : nullptr; };
  return (file && SetFileTime(file.Get(), stampFor(kCreated), stampFor(kAccessed), stampFor(kWritten))) ||
         Fail(bds, Message::FileTimeTouchFileNotFound);
}

// A bad time is an error only when the list has a file to give it to.
void SetStamps(Call& call, const std::optional<YmdHms>& time, int field) {
  call.Return(ProcessFileList(call.bds, call.Text<wchar_t>(1), {},
                              [&](const std::wstring& name) { return SetStamp(call.bds, name, time, field); }));
}

void FileTimeSet(Call& call) {
  const int field = call.Int(3, kWritten);
  if (RequireTimeField(call.bds, field)) SetStamps(call, ParseYmdHms(call.Text<char>(2)), field);
}

void FileTimeTouch(Call& call) { SetStamps(call, LocalTimeNow(), kWritten); }

const BuiltinGroup kFileTimeBuiltins = {
    {Keyword::FileTimeCode, FileTimeCode},   {Keyword::FileTimeGet, FileTimeGet},
    {Keyword::FileTimeGetEx, FileTimeGetEx}, {Keyword::FileTimeSet, FileTimeSet},
    {Keyword::FileTimeSetEx, FileTimeSet},   {Keyword::FileTimeTouch, FileTimeTouch},
    {Keyword::FileYmdHms, FileYmdHms},
};

}  // namespace

std::string FormatFileTimeYmdHms(const BDS& bds, FILETIME stamp) {
  return YmdHmsText(ToYmdHms(LocalTimeOf(stamp).value_or(kDosEpoch)), bds.settings.fourDigitYears);
}

std::string FileDateTimeText(FILETIME stamp) {
  const auto local = LocalTimeOf(stamp);
  char date[40], time[40];
  if (local && GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &*local, nullptr, date, sizeof(date)) &&
      GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &*local, nullptr, time, sizeof(time))) {
    return Format("%s  %s", date, time);
  }
  return ProfileDateText(local.value_or(kDosEpoch)) + "  " + ProfileTimeText(local.value_or(kDosEpoch));
}

bool IsOlder(const DirectoryEntry& first, const DirectoryEntry& second) {
  return Milliseconds(first.written) < Milliseconds(second.written);
}

bool IsOlderFile(CText<wchar_t> first, CText<wchar_t> second) {
  const auto a = FindFirstEntry(first);
  const auto b = FindFirstEntry(second);
  return a && b && IsOlder(*a, *b);
}
