// What the data built-ins offer to hosts, and what depends on the clock or on a failing system.
#include <gtest/gtest.h>

#include "support/import_patch.h"
#include "support/test_host.h"

namespace {

// Checks date parsing and decompression through direct calls, and the clock, timer and clipboard
// functions through scripts. Where a result depends on the system, an ImportPatch replaces one of
// the engine's system calls for the rest of the test, so that time, failure and contention are
// fixed. Replacements without captures keep their counters in static locals.
TEST(ParseYMDHMS, ChecksWhatTheModeAsksFor) {
  const struct {
    const char* text;
    int mode, accepted;
  } kCases[] = {
      {"2024:02:29:23:59:59", 1, 1},
      {"2023:02:29", 1, 0},
      {"2023:02:29", 0, 1},
      {"2024::01", 0, 0},
      {"1:1:1:1", 0, 0},
      {"1:1:1:1:1:1:1", 0, 0},
      {"2024:01:01:24:00:00", 1, 0},
      {"2024:01:01:99:99:99", 2, 1},
      {"0:0:0:23:59:59", 3, 1},
      {"0:0:0:24:00:00", 3, 0},
      {"12345:01:01", 1, 0},
      {"1:2147483648:1", 0, 0},
  };
  int32_t fields[6] = {};
  // The mode decides how strict the check is: 29 February 2023 is refused in mode 1 and accepted
  // in mode 0, and 99:99:99 passes in mode 2.
  for (const auto& [text, mode, accepted] : kCases) EXPECT_EQ(ParseYMDHMS(text, fields, mode, 1), accepted) << text;

  // The two-digit year 50 becomes 1950. Hour 24 is stored as 0, and the day stays 31.
  ASSERT_EQ(ParseYMDHMS("50:12:31:24:5:6", fields, 2, 1), 1);
  EXPECT_EQ(std::vector(fields, fields + 6), (std::vector{1950, 12, 31, 0, 5, 6}));
}

TEST(UncompressBuffer, InflatesInPlaceWithinTheCapacity) {
  char buffer[32] = "\x78\x9c\x4b\x4c\x4a\x06\x00\x02\x4d\x01\x27";
  // A capacity of 2 is too small for the three letters. The refusal must leave the input intact,
  // because the next call inflates the same buffer.
  EXPECT_EQ(UncompressBuffer(buffer, 11, 2), -1);
  EXPECT_EQ(UncompressBuffer(buffer, 11, 3), 3);
  EXPECT_STREQ(buffer, "abc");
}

// The third value is the day of the week, 4 for Thursday, and the fourth the day of the month. The
// 870 milliseconds appear as 87 hundredths.
void WINAPI Afternoon(SYSTEMTIME* now) { *now = {2024, 2, 4, 29, 13, 5, 9, 870}; }

TEST(Clock, FallsBackOnTheProfileWhenTheLocaleFails) {
  const ImportPatch clock("GetLocalTime", Afternoon);
  const ImportPatch format("GetDateFormatA", +[] { return 0; });
  const ImportPatch numbers("GetProfileIntA", +[] { return 0; });
  const ImportPatch texts(
      "GetProfileStringA", +[](LPCSTR, LPCSTR, LPCSTR fallback, LPSTR text, DWORD size) {
        // size counts the closing zero, so the copy is cut to fit, and the length returned leaves
        // the zero out.
        return lstrlenA(lstrcpynA(text, fallback, size));
      });
  EXPECT_EQ(TestHost().Transcript("Echo(TimeDate() : '|' : TimeYmdHms() : '|' : GetExactTime())"),
            "Thu  2/29/24  1:05:09 PM|2024:02:29:13:05:09|13:05:09:87\n");
}

TEST(Clock, WaitsUntilTomorrowForATimeThatHasPassed) {
  static int readings;
  // Built before the clock is patched, so readings counts the calls made from then on.
  TestHost host;
  // Each reading is twelve hours after the one before.
  const ImportPatch clock(
      "GetLocalTime", +[](SYSTEMTIME* now) {
        *now = {2024, 1, 0, WORD(1 + (readings + 1) / 2), WORD(readings % 2 ? 0 : 12), 0, 0, 0};
        // The readings are day 1 at 12:00, day 2 at 0:00 and day 2 at 12:00. 11:00 has passed on
        // day 1, so the wait ends at the third.
        ++readings;
      });
  EXPECT_EQ(host.Transcript("Echo(TimeWait('0:0:0:11:00:00'))"), "1\n");
  EXPECT_EQ(readings, 3);
}

TEST(Delay, FailsWithoutATimer) {
  const ImportPatch timer("CreateWaitableTimerW", +[]() -> HANDLE { return nullptr; });
  EXPECT_EQ(TestHost().Run("Delay(1)").error, 1825);
}

TEST(Clipboard, IsTriedAgainWhileAnotherProgramHoldsIt) {
  static int attempts;
  // The first attempt fails without touching the clipboard, and the second is passed on to the
  // system.
  const ImportPatch open("OpenClipboard", +[](HWND owner) -> BOOL { return ++attempts > 1 && OpenClipboard(owner); });
  EXPECT_EQ(TestHost().Transcript("Echo(BinaryClipPut(BinaryAlloc(1), 1))"), "1\n");
  EXPECT_EQ(attempts, 2);
}

}  // namespace
