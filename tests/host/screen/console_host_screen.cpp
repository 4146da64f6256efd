// orn.exe with a display, where it shows dialogs rather than writing to standard error. scripts/with-screen runs this
// program on a virtual screen of its own.
#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/sandbox.h"

namespace {

// A script that turns on log mode without a file of its own is heard as in batch mode, also when it fails.
TEST(ConsoleHostOnAScreen, TellsWhatAScriptInLogModeLogged) {
  WriteTestFile("s.qxt", "IntControl(38, 1, '', 0, 0)\nMessage('Title', 'Some text')\nx = 1 / 0");
  const Finished run = RunToEnd(L"orn.exe", L"s.qxt");
  EXPECT_EQ(run.status, 1u);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors, "Title\nSome text\ns.qxt:3: 3062: Attempt to divide by zero\nx = 1 / 0\n");
}

}  // namespace
