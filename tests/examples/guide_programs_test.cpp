// The host programs of the README and the embedding guide, and the extender of its guide, work as the pages say.
// The hosts' C library writes CR LF; orn.exe, which runs the extender, writes LF.
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "support/child_process.h"
#include "support/sandbox.h"

namespace {

struct RunCase {
  std::string script;
  DWORD status;
  const char* output;
  const char* errors;
};

// Each script, as s.qxt, run by the program with the arguments.
void ExpectRuns(const wchar_t* program, const wchar_t* arguments, std::span<const RunCase> cases) {
  for (const auto& [script, status, output, errors] : cases) {
    WriteTestFile("s.qxt", script);
    const Finished run = RunToEnd(program, arguments);
    EXPECT_EQ(run.status, status) << script;
    EXPECT_EQ(run.output, output) << script;
    EXPECT_EQ(run.errors, errors) << script;
  }
}

TEST(GuidePrograms, TheReadmeHostRunsItsScript) {
  ScratchFolder folder;
  const Finished run = RunToEnd(L"readme_host.exe");
  EXPECT_EQ(run.status, 0u);
  EXPECT_EQ(run.output, "HELLO, 42\r\n");
  EXPECT_EQ(run.errors, "");
}

TEST(GuidePrograms, TheGuidesHostTellsHowARunEnded) {
  ScratchFolder folder;
  const RunCase cases[] = {
      {"say('Hello from ' : Version())", 0, "Hello from My host 1.0\r\n", ""},
      {"say('a')\nReturn\nsay('b')", 0, "a\r\n", ""},
      {"say('a')\nExit\nsay('b')", 0, "a\r\n", ""},
      {"IntControl(8, 0, 0, 0, 0)\nsay('b')", 0, "", ""},
      {"say('a')\nx = 1 / 0\nsay('b')", 1, "a\r\n", "3062:  Attempt to divide by zero\r\nx = 1 / 0\r\n"},
      {"#DefineFunction F(n)\nReturn 1 + F(n + 1)\n#EndFunction\nx = F(0)", 1, "",
       "3353:  Struct Error: Nesting of structures is too complex\r\nReturn 1 + F(n + 1)\r\n"},
  };
  ExpectRuns(L"guide_host.exe", L"s.qxt", cases);
  EXPECT_EQ(RunToEnd(L"guide_host.exe", L"missing.qxt").status, 2u);
  WriteTestFile("s.qxt", "#include \"missing.qxt\"\nsay('a')");
  const Finished unstarted = RunToEnd(L"guide_host.exe", L"s.qxt");
  EXPECT_EQ(unstarted.status, 2u);
  EXPECT_EQ(unstarted.errors, "217:  Unable to access or process specified #include file\r\nmissing.qxt\r\n");
}

TEST(GuidePrograms, TheGuidesExtenderReadsAndSetsAVariable) {
  ScratchFolder folder;
  const std::string load = "AddExtender('tally.dll')\n";
  const RunCase cases[] = {
      {load + "Tally('total', 5)\nEcho(Tally('total', 2) : ' ' : total)", 0, "7 7\n", ""},
      {load + "total = 'many'\nx = Tally('total', 1)", 1, "",
       "s.qxt:3: ORN Extender Error: 1: Tally needs a number\nx = Tally('total', 1)\ntotal holds no integer\n"},
      {load + "ErrorMode(@OFF)\ntotal = 'many'\nx = Tally('total', 1)\nEcho(LastError() : ' ' : total)", 0, "1 many\n",
       ""},
      {load + "x = Tally('', 1)", 1, "",
       "s.qxt:2: ORN Extender Error: 2: Tally cannot use the variable\nx = Tally('', 1)\n"
       "the variable \"\" was refused with 2\n"},
  };
  ExpectRuns(L"orn.exe", L"--batch s.qxt", cases);
}

}  // namespace
