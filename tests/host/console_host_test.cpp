// orn.exe as a user runs it.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "base/file_io.h"
#include "base/paths.h"
#include "console.h"
#include "support/child_process.h"
#include "support/sandbox.h"

namespace {

// A run that would wait for a person fails the test rather than hang it.
constexpr DWORD kLongestRun = 30000;

// orn.exe with its output and errors going where the handles say; its exit status once it has ended.
DWORD RunOrn(const std::wstring& arguments, HANDLE out, HANDLE err, const std::function<void()>& meanwhile = {}) {
  // Taken from the test program's own folder and quoted, so that neither the search path nor a
  // space in the folder changes what is started.
  const std::wstring program = JoinPath(SplitPath(ModuleFileName(nullptr)).folder, L"orn.exe");
  std::wstring commandLine = L'"' + program + L"\" " + arguments;
  // hStdInput stays null, so a script finds no console or file of the test to read from.
  STARTUPINFOW startup{.cb = sizeof startup, .dwFlags = STARTF_USESTDHANDLES, .hStdOutput = out, .hStdError = err};
  PROCESS_INFORMATION started{};
  // Inheritance must be on for the child to use the handles in `startup`. The null folder leaves
  // it in the test's current folder, where relative names such as s.qxt are looked up.
  EXPECT_TRUE(
      CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &started));
  const UniqueHandle process(started.hProcess), thread(started.hThread);
  // Runs while the child does, so a test can read a pipe or write a file that the script waits
  // for. The time-out below starts only once it has returned.
  if (meanwhile) meanwhile();
  DWORD status = 0;
  // After the kill the second wait lets the process really end, so that its status is settled and
  // its hold on the output files is gone before the caller reads them.
  if (WaitForSingleObject(process.Get(), kLongestRun) == WAIT_TIMEOUT) {
    ADD_FAILURE() << "orn " << Narrow(arguments) << " is still running";
    TerminateProcess(process.Get(), 1);
    WaitForSingleObject(process.Get(), INFINITE);
  }
  GetExitCodeProcess(process.Get(), &status);
  return status;
}

// The exit status, standard output and standard error, with "|" between them.
std::string Orn(const std::wstring& arguments) {
  DWORD status = 0;
  {
    // The inner block closes the test's own handles before the files are read. Each run creates
    // both files anew, so nothing of an earlier run shows up in the result.
    const UniqueHandle out = InheritableFile(L"out");
    const UniqueHandle err = InheritableFile(L"err");
    status = RunOrn(arguments, out.Get(), err.Get());
  }
  // A script that echoes 2 and ends well gives "0|2\n|": the second bar stands even when nothing
  // went to standard error.
  return std::to_string(status) + '|' + SharedFileContents(L"out") + '|' + SharedFileContents(L"err");
}

// The exit status and what went to standard output and standard error, which are one file.
std::string OrnWithErrorsInOutput(const std::wstring& arguments) {
  DWORD status = 0;
  {
    // One handle serves both streams, so they share a file position and the text stands in the
    // order of the writes. Two separate opens would each start at 0 and overwrite one another.
    const UniqueHandle both = InheritableFile(L"both");
    status = RunOrn(arguments, both.Get(), both.Get());
  }
  return std::to_string(status) + '|' + SharedFileContents(L"both");
}

// param0 is the number of arguments, here 2. The quotes keep the blank at the end of "it's ", and
// the Greek letter comes out as its two UTF-8 bytes. The second run does without --batch and takes
// a full path with forward slashes.
TEST(ConsoleHost, PassesArgumentsInAnyAlphabet) {
  WriteTestFile("s.qxt", "Echo(param0 : param1 : param2)");
  EXPECT_EQ(Orn(L"--batch s.qxt \"it's \" \u03A9"), "0|2it's \xCE\xA9\n|");
  EXPECT_EQ(Orn(L"\"" ORN_SOURCE_DIR "/examples/hello.qxt\""), "0|Hello, world!\n|");
}

// The engine learns the host program from its module handle, and reads its manifest for scripts and traces.
TEST(ConsoleHost, ShowsItsManifestToTheScriptAndTheTrace) {
  // The script joins the two results without a blank, so 1 and asInvoker are expected as
  // "1asInvoker".
  WriteTestFile("s.qxt", "DebugTrace(1, 'trace.txt')\nEcho(UacManifestSettings(0) : UacManifestSettings(1))");
  EXPECT_EQ(Orn(L"--batch s.qxt"), "0|1asInvoker\n|");
  // The line breaks on both sides make sure that the entry is a whole line of the trace.
  EXPECT_NE(
      SharedFileContents(L"trace.txt").find("\r\nUAC Manifest Settings: level=\"asInvoker\" uiAccess=\"false\"\r\n"),
      std::string::npos);
}

// It learns the program's folder from the same handle.
TEST(ConsoleHost, GivesTheScriptTheProgramsFolder) {
  WriteTestFile("s.qxt", "Echo(DirHome())");
  const std::wstring folder(SplitPath(ModuleFileName(nullptr)).folder);
  EXPECT_EQ(Orn(L"--batch s.qxt"), "0|" + Narrow(folder) + "\n|");
}

// A status of 1 always comes with a line on standard error.
TEST(ConsoleHost, TellsHowTheScriptEnded) {
  WriteTestFile("exit.qxt", "Exit");
  WriteTestFile("stop.qxt", "Terminate(@TRUE, '', '')");
  const std::string extender = Narrow(JoinPath(SplitPath(ModuleFileName(nullptr)).folder, L"extender_1.dll"));
  // Both texts that cannot be converted fail with the same three-part beginning; only the reason
  // at the end differs.
  const std::string unconvertible =
      "2||s.qxt: 111: Execution Error\nError converting Unicode batch/menu file\norn: cannot start s.qxt: ";
  // The status is 0 for a script that ends by itself, by Exit or after handling its error, 1 for
  // one that fails, is stopped or is cancelled, and 2 for one that never starts. The last two
  // scripts hold NUL bytes and so give their length, as a plain literal would end at the first
  // NUL. A byte order mark alone is an empty script, a third byte is half a UTF-16 unit, and two
  // zero bytes are a NUL character.
  const std::pair<std::string, std::string> cases[] = {
      {"", "0||"},
      {"Return 5", "0||"},
      {"Exit", "0||"},
      {"Call('exit.qxt', '')\nEcho(1)", "0||"},
      {"ErrorMode(@OFF)\nEcho(FileSize('none'))", "0|0\n|"},
      {"IntControl(73, 1, 0, 0, 0)\nx = 1 / 0\n:QXERRORHANDLER\nEcho(2)", "0|2\n|"},
      {"Echo(1)\nGoTo x", "1|1\n|s.qxt:2: 3033: GoTo label not found\nGoTo x\n"},
      {"Terminate(@TRUE, '', '')", "1||orn: the script was stopped\n"},
      {"Terminate(@TRUE, 'Done', 'no more')", "1||Done\nno more\norn: the script was stopped\n"},
      {"Call('stop.qxt', '')\nEcho(1)", "1||orn: the script was stopped\n"},
      {"#DefineFunction f()\nTerminate(@TRUE, '', '')\n#EndFunction\nf()", "1||orn: the script was stopped\n"},
      {"AddExtender('" + extender + "')\nFail1(-5, '')", "1||orn: the script was cancelled\n"},
      {"#include none",
       "2||s.qxt: 217: Unable to access or process specified #include file\nnone\norn: cannot start s.qxt\n"},
      {"#include Z:\\dev\\zero\nEcho(1)",
       "2||s.qxt: 217: Unable to access or process specified #include file\nZ:\\dev\\zero\norn: cannot start s.qxt\n"},
      {"\xFF\xFE", "0||"},
      {std::string("\xFF\xFE\0", 3), unconvertible + "its UTF-16 text is half a character\n"},
      {std::string("\xFF\xFE\0\0", 4), unconvertible + "its UTF-16 text ends at a NUL before its first character\n"},
  };
  for (const auto& [script, expected] : cases) {
    WriteTestFile("s.qxt", script);
    EXPECT_EQ(Orn(L"--batch s.qxt"), expected) << script;
  }
  EXPECT_EQ(Orn(L"none.qxt"), "2||orn: cannot read none.qxt: File not found.\n");
  // Under Wine drive Z: is normally the root of the Unix file system, which makes this /dev/zero.
  // Reading it to its end would never finish, so the host has to refuse it beforehand.
  EXPECT_EQ(Orn(L"Z:\\dev\\zero"), "2||orn: cannot read Z:\\dev\\zero: it is a device or a pipe, not a file\n");
  // Only the beginning is compared, which leaves the rest of the usage text free to change.
  for (const wchar_t* option : {L"--fast", L"-x"}) {
    const std::string usage = "2||orn: unknown option " + Narrow(option) + "\nUsage: orn [--batch]";
    EXPECT_TRUE(Orn(option + std::wstring(L" s.qxt")).starts_with(usage)) << Narrow(option);
  }
  // Usage that was asked for goes to standard output with status 0; after an unknown option it
  // goes to standard error with status 2.
  for (const wchar_t* option : {L"-h", L"--help"}) EXPECT_TRUE(Orn(option).starts_with("0|Usage: orn [--batch]"));
}

// As compilers do: the file and line, the function, the number and message, the line's text and the additional text.
TEST(ConsoleHost, SaysWhereAnErrorHappened) {
  const std::string unknown = "3052: Uninitialized variable, undefined function, or unquoted string\n";
  const std::string unknownName = "Uninitialized variable or undefined function: ";
  const std::string extender = Narrow(JoinPath(SplitPath(ModuleFileName(nullptr)).folder, L"extender_1.dll"));
  WriteTestFile("called.qxt", "Echo('called')\ny = 1 + zz\n");
  WriteTestFile("lib.qxt", "#DefineFunction Twice(n)\nReturn n * m\n#EndFunction\n");
  const std::pair<std::string, std::string> cases[] = {
      {"a = 1\nEcho(x)", "1||s.qxt:2: " + unknown + "Echo(x)\n" + unknownName + "x\n"},
      {"Call('called.qxt', '')", "1|called\n|called.qxt:2: " + unknown + "y = 1 + zz\n" + unknownName + "zz\n"},
      {"#include lib.qxt\nEcho(Twice(2))",
       "1||lib.qxt:2: in function twice: " + unknown + "Return n * m\n" + unknownName + "m\n"},
      {"#DefineFunction f()\n  Return 1 / 0\n#EndFunction\nEcho(f())",
       "1||s.qxt:2: in function f: 3062: Attempt to divide by zero\nReturn 1 / 0\n"},
      {"\n\nFileGet('missing.txt')", "1||s.qxt:3: 1800: Error opening file\nFileGet('missing.txt')\n"},
      {"device = FileOpen('Z:\\dev\\zero', 'READ')\nFileRead(device)",
       "1||s.qxt:2: 1591: FileRead: Line too long\nFileRead(device)\n"},
      {"ErrorEvent(-3, 7001, 'it broke')",
       "1||s.qxt:1: User-Defined Error: 7001: it broke\nErrorEvent(-3, 7001, 'it broke')\n"},
      {"line = 'Echo(nothing)'\nExecute %line%\nEcho('on')",
       "1||s.qxt:2: " + unknown + "Execute Echo(nothing)\n" + unknownName + "nothing\n"},
      {"x = 1\nExecute y = 1 / 0\nEcho('on')", "1||s.qxt:2: 3062: Attempt to divide by zero\nExecute y = 1 / 0\n"},
      {"#DefineFunction f()\nReturn 1 / 0\n#EndFunction\nExecute f()",
       "1||s.qxt:2: in function f: 3062: Attempt to divide by zero\nReturn 1 / 0\n"
       "s.qxt:4: 3062: Attempt to divide by zero\nExecute f()\n"},
      {"Execute ErrorEvent(-2, 7002, 'odd')",
       "1||s.qxt:1: User-Defined Error: 7002: odd\nExecute ErrorEvent(-2, 7002, 'odd')\n"
       "s.qxt:1: 7002: odd\nExecute ErrorEvent(-2, 7002, 'odd')\n"},
      {"AddExtender('" + extender + "')\nFail1(-1, '42: no luck')",
       "1||s.qxt:2: ORN Extender Error: 42: no luck\nFail1(-1, '42: no luck')\n"},
  };
  for (const auto& [script, expected] : cases) {
    WriteTestFile("s.qxt", script);
    EXPECT_EQ(Orn(L"--batch s.qxt"), expected) << script;
  }
}

// Output waits in a buffer, but never behind a later box or error.
TEST(ConsoleHost, KeepsOutputInOrderWithErrors) {
  // The 3000 lines make 13,893 bytes, and the error has to follow the last of them.
  std::string numbers;
  for (int i = 1; i <= 3000; ++i) numbers += std::to_string(i) + '\n';
  // In batch mode a box goes to standard error. Were the output held until the end, the 1 would
  // come after "box" and "text" in the shared file.
  const std::pair<std::string, std::string> cases[] = {
      {"Echo(1)\nMessage('box', 'text')\nEcho(2)", "0|1\nbox\ntext\n2\n"},
      {"For i = 1 To 3000\nEcho(i)\nNext\nGoTo nowhere",
       "1|" + numbers + "s.qxt:4: 3033: GoTo label not found\nGoTo nowhere\n"},
  };
  for (const auto& [script, expected] : cases) {
    WriteTestFile("s.qxt", script);
    EXPECT_EQ(OrnWithErrorsInOutput(L"--batch s.qxt"), expected) << script;
  }
}

// Lines reach a pipe together, and at once when the script goes quiet.
TEST(ConsoleHost, WritesOutputInFewWritesThatShowAtOnce) {
  WriteTestFile("s.qxt",
                "For i = 1 To 1000\nEcho(i)\nNext\nWhile !FileExist('go')\nTimeDelay(0.01)\nEndWhile\nEcho('done')");
  const wchar_t* name = L"\\\\.\\pipe\\orn-console-host-test";
  // In message mode each write of the child is one message and each read returns one, which is
  // what lets the test count writes. The pipe's buffer of 1 MiB is far more than the whole output
  // of some 3,900 bytes.
  const UniqueHandle reader(CreateNamedPipeW(name, PIPE_ACCESS_INBOUND, PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE, 1, 0,
                                             1 << 20, 0, nullptr));
  // Only the writing end is made inheritable; the reader stays with the test.
  SECURITY_ATTRIBUTES inherited{.nLength = sizeof inherited, .bInheritHandle = TRUE};
  const UniqueHandle writer(CreateFileW(name, GENERIC_WRITE, 0, &inherited, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(reader && writer);

  std::string output;
  int writes = 0;
  // Collects messages until the output ends with the given text. Among the numbers only the last
  // line ends in "1000\n", so the first call takes in all of them.
  const auto readUntil = [&](std::string_view end) {
    char message[1 << 16];
    for (DWORD count = 0; !output.ends_with(end) && ReadFile(reader.Get(), message, sizeof message, &count, nullptr);) {
      output.append(message, count);
      ++writes;
    }
  };
  // The file "go" is made only after 1000 has arrived, so the numbers must have shown while the
  // script was still running. One write for each line would make 1000 writes, well over the 100
  // allowed.
  const DWORD status = RunOrn(L"--batch s.qxt", writer.Get(), writer.Get(), [&] {
    readUntil("1000\n");
    EXPECT_LT(writes, 100);
    WriteTestFile("go", "");
    readUntil("done\n");
  });
  EXPECT_EQ(status, 0u);
  EXPECT_TRUE(output.starts_with("1\n2\n3\n")) << output;
}

// Without a display (the tests have none), and with --batch, a dialog that waits for an answer ends as Cancel ends it,
// and says so on standard error.
TEST(ConsoleHost, CancelsEveryDialogWhenNoOneCanAnswer) {
  // Backquotes enclose the control's definition because its text, 'OK', is in single quotes
  // itself.
  constexpr char kScriptDialog[] =
      "DFormat = 'KTRDLGED,6.2'\nDCaption = 'Settings'\nDWidth = 100\nDHeight = 50\nDNumControls = 1\n"
      "D001 = `8,8,40,12,PUSHBUTTON,ok,DEFAULT,'OK',1,1,0,DEFAULT,DEFAULT,DEFAULT`\nEcho(Dialog('D'))";
  // Cancelling goes to the label :CANCEL if the script has one, and the run ends with 0. Without
  // the label the script ends there with status 1 and a second line on standard error. In the
  // password case Echo(2) is skipped and only 3 is printed.
  const std::pair<std::string, std::string> cases[] = {
      {"x = AskLine('Your name', 'Name?', 'Ada')\nEcho(x)",
       "1||AskLine \"Your name\": cancelled, no one to answer\norn: the script was cancelled\n"},
      {"x = AskItemList('Pick', 'a|b', '|', @UNSORTED, @SINGLE, @FALSE)\nEcho(x)\nExit\n:CANCEL\nEcho('cancelled')",
       "0|cancelled\n|AskItemList \"Pick\": cancelled, no one to answer\n"},
      {kScriptDialog, "1||Dialog \"Settings\": cancelled, no one to answer\norn: the script was cancelled\n"},
      {"Echo(AskFileName('Open it', '.', 'All|*.*', '', 1))",
       "1||AskFileName \"Open it\": cancelled, no one to answer\norn: the script was cancelled\n"},
      {"Echo(AskYesNo('Really', 'Go on?'))",
       "1||AskYesNo \"Really\": cancelled, no one to answer\norn: the script was cancelled\n"},
      {"Echo(AskPassword('Secret', 'Word?'))\nEcho(2)\n:CANCEL\nEcho(3)",
       "0|3\n|AskPassword \"Secret\": cancelled, no one to answer\n"},
  };
  for (const auto& [script, expected] : cases) {
    WriteTestFile("s.qxt", script);
    EXPECT_EQ(Orn(L"s.qxt"), expected) << script;
    EXPECT_EQ(Orn(L"--batch s.qxt"), expected) << script;
  }
  // An error is no dialog that waits for an answer, but without a display it too must reach
  // standard error, here without --batch.
  WriteTestFile("s.qxt", "y = undefinedThing + 1\nEcho(1)");
  const std::string failed = Orn(L"s.qxt");
  EXPECT_TRUE(failed.starts_with("1||")) << failed;
  EXPECT_NE(failed.find("3052"), std::string::npos) << failed;
}

// A notice is no question: it is shown as a box is, and the script waits its time as with a window.
TEST(ConsoleHost, ShowsANoticeAndWaitsItsTime) {
  WriteTestFile("s.qxt", "Echo(Display(1, 'Notice', 'Some news'))");
  const ULONGLONG start = GetTickCount64();
  EXPECT_EQ(Orn(L"--batch s.qxt"), "0|0\n|Notice\nSome news\n");
  // The notice lasts one second; the limit of 900 ms leaves room for the coarse steps of the tick
  // count.
  EXPECT_GE(GetTickCount64() - start, 900u);
}

TEST(ConsoleHost, EncodesScriptsThatRunAndCanBeCalled) {
  WriteTestFile("plain.qxt", "Echo('secret')\r\n");
  WriteTestFile("caller.qxt", "Call('coded.qxc', '')");
  for (const std::wstring option : {L"--encode=unchecked", L"--encode"}) {
    EXPECT_EQ(Orn(option + L" plain.qxt coded.qxc"), "0||");
    // The encoded file must not show the script's text, though both runs below still print it.
    EXPECT_EQ(ReadFileBytes(L"coded.qxc")->find("secret"), std::string::npos);
    EXPECT_EQ(Orn(L"--batch coded.qxc"), "0|secret\n|");
    EXPECT_EQ(Orn(L"--batch caller.qxt"), "0|secret\n|");
  }
  // The last round of the loop leaves the file that plain --encode made, and one added byte must
  // be enough for it to be refused. With the options in the other order the unchecked form would
  // be tested here.
  WriteTestFile("coded.qxc", *ReadFileBytes(L"coded.qxc") + "x");
  EXPECT_TRUE(
      Orn(L"--batch caller.qxt").starts_with("1||caller.qxt:1: 111: Execution Error\nThe encoded script is damaged"));
}

// Each form of --encode that the usage shows is taken with all its arguments, and refused with one more.
TEST(ConsoleHost, TakesTheFormsOfEncodeThatTheUsageShows) {
  WriteTestFile("plain.qxt", "x = = 1\r\n");
  std::istringstream usage(Orn(L"--help"));
  int forms = 0;
  for (std::string line; std::getline(usage, line);) {
    const size_t at = line.find("orn --encode");
    if (at == std::string::npos) continue;
    // Skips "orn " so that the first word is the option. Brackets around optional arguments are
    // dropped below, and a word other than SCRIPT or OUTPUT becomes the argument "code".
    std::istringstream words(line.substr(at + 4));
    std::string option, word;
    words >> option;
    std::wstring arguments;
    while (words >> word) {
      std::erase(word, '[');
      std::erase(word, ']');
      arguments += word == "SCRIPT" ? L" plain.qxt" : word == "OUTPUT" ? L" coded.qxc" : L" code";
    }
    // This one usage line stands for two ways of writing the option, and each is tried.
    const bool either = option == "--encode[=unchecked]";
    for (const std::string& form :
         either ? std::vector<std::string>{"--encode", "--encode=unchecked"} : std::vector<std::string>{option}) {
      ++forms;
      EXPECT_EQ(Orn(Widen(form) + arguments), "0||") << line;
      EXPECT_TRUE(Orn(Widen(form) + arguments + L" more").starts_with("2||orn: wrong arguments for --encode")) << line;
    }
  }
  // Without this count the test would pass with nothing tried if the wording of the usage no
  // longer matched the search.
  EXPECT_EQ(forms, 2);
}

// The header of the checked form is no line of the script: not for an error, nor for its handler, nor for the lines
// after a function.
TEST(ConsoleHost, NumbersTheLinesOfEncodedScriptsAsThoseOfPlainOnes) {
  WriteTestFile("plain.qxt",
                "#DefineFunction f()\nReturn 1\n#EndFunction\nIntControl(73, 2, 0, 0, 0)\nx = 1 / 0\n"
                "y = f() / 0\nExit\n:QXERRORHANDLER\nEcho(qxerrorhandlerlinenumber)\nReturn");
  WriteTestFile("caller.qxt", "Call('coded.qxc', '')");
  const std::string lines = ":6: 3062: Attempt to divide by zero\ny = f() / 0\n";
  EXPECT_EQ(Orn(L"--batch plain.qxt"), "1|5\n|plain.qxt" + lines);
  for (const std::wstring option : {L"--encode=unchecked", L"--encode"}) {
    // If encoding failed, the runs below would use a missing file or the one from the round
    // before, so the test stops here.
    ASSERT_EQ(Orn(option + L" plain.qxt coded.qxc"), "0||");
    EXPECT_EQ(Orn(L"--batch coded.qxc"), "1|5\n|coded.qxc" + lines) << Narrow(option);
    EXPECT_EQ(Orn(L"--batch caller.qxt"), "1|5\n|coded.qxc" + lines) << Narrow(option);
  }
}

}  // namespace
