// The boxes, dialogs and traces that tell a script's author what is going on.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/file_io.h"
#include "resources/diagnostics_ids.h"
#include "support/dialog_driver.h"
#include "support/import_patch.h"
#include "support/sandbox.h"
#include "support/test_host.h"

namespace {

using Rows = std::vector<std::string>;

// A host whose dialogs really open, so a test needs a DialogDriver to answer them or the script
// would stay in the first one. The file name set here is the one that error places and tracebacks
// show for the main script.
struct VisibleHost : TestHost {
  VisibleHost() {
    ShowDialogs();
    engine->Service(ORN_SERVICE_SET_SCRIPT_FILE, "main.qxt");
    engine->Service(ORN_SERVICE_SET_VERSION, "Test host 1.0");
  }
};

TEST(Boxes, MessageCutsAVeryLongText) {
  VisibleHost host;
  // The driver has to be there before the script starts, because Transcript does not return while
  // a box is open.
  const DialogDriver user([](DialogDriver& screen) {
    const DrivenDialog box = screen.Await("Long");
    EXPECT_EQ(box.Text(DrivenDialog::kMessageBoxText), std::string(20000, 'x') + "...");
    box.Close(IDOK);
  });
  // Twelve doublings of five characters give 5 * 4096 = 20480, just over the 20000 that are shown.
  EXPECT_EQ(host.Transcript("x = 'xxxxx'\nFor i = 1 To 12\nx = x : x\nNext\nEcho(Message('Long', x))"), "1\n");
}

TEST(Boxes, GoToTheLogInBothWidths) {
  TestHost host;
  // The array text adds no characters of its own, so the first box reads just "wide". Terminate
  // shows its box and ends the run, which is why the last Echo gives nothing.
  const RunResult result = host.Run(
      "Message('a', ArrayToStr(ArrDimension(1)) : 'wide')\nDebugData('b', 'data')\nTerminate(1, 'c', 'end')\nEcho(1)");
  // An assertion, not an expectation, since the next line would read past the end if a box were
  // missing.
  ASSERT_EQ(result.boxes.size(), 3u);
  EXPECT_EQ(result.boxes[0].text + result.boxes[1].text + result.boxes[2].text, "widedataend");
  EXPECT_EQ(result.output, "");
}

TEST(ErrorDialog, ContinuesOrExits) {
  VisibleHost host;
  const DialogDriver user([](DialogDriver& screen) {
    // The same error comes twice and is answered differently: the first run through the loop
    // continues the script, so LastError can be printed, and the second exits before Echo(2).
    for (const int answer : {IDOK, IDCANCEL}) {
      const DrivenDialog dialog = screen.Await("Error:  ORN");
      EXPECT_EQ(dialog.Text(IDC_ERROR_MESSAGE), "1809:  Invalid request number");
      EXPECT_EQ(dialog.Text(IDC_ERROR_LINE), answer == IDOK ? "DebugTrace(5)" : "DebugTrace(6)");
      EXPECT_EQ(dialog.Text(IDOK) + dialog.Text(IDCANCEL), "&Continue&Exit");
      EXPECT_FALSE(dialog.IsEnabled(IDC_ERROR_MORE_INFO));
      dialog.Close(answer);
    }
  });
  EXPECT_EQ(host.Transcript("ErrorMode(@NOTIFY)\nDebugTrace(5)\nEcho(LastError())\nDebugTrace(6)\nEcho(2)"),
            "1809\nerror 1809");
}

TEST(ErrorDialog, GivesMoreInfoAndATraceback) {
  VisibleHost host;
  const DialogDriver user([](DialogDriver& screen) {
    const DrivenDialog dialog = screen.Await("Error:");
    // The caption comes from ButtonNames in the script, which here also does away with the second
    // button.
    EXPECT_EQ(dialog.Text(IDOK), "Fine");
    EXPECT_EQ(dialog.Control(IDCANCEL), nullptr);
    // Posted and not pressed, because the button opens a modal box: waiting until the click is
    // handled would keep this driver from ever closing that box.
    dialog.Post(IDC_ERROR_MORE_INFO);
    const DrivenDialog info = screen.Await("More Error Information");
    // The additional information ends with the name of the undefined variable.
    EXPECT_TRUE(info.Text(DrivenDialog::kMessageBoxText).ends_with("    missing"));
    info.Close(IDOK);

    dialog.Post(IDC_ERROR_TRACEBACK);
    const DrivenDialog traceback = screen.Await("Traceback");
    // The outermost structure comes first and the failing line last. A line is cut to 32
    // characters including the dots, so the 35 characters of the failing one keep 29. Line numbers
    // count within the whole file, also for lines inside the function.
    EXPECT_EQ(traceback.Items(IDC_STACK_LIST),
              (Rows{"  # Type            Line# Error Line                       Source File", "",
                    "  1 gosub               5 gosub work                       main.qxt",
                    "  2 for                 7 For i = 1 To 2                   main.qxt",
                    "  3 <udf>               8 Fail()                           main.qxt",
                    "  4 <error>             2 total = missing + 1000000 + 2... main.qxt"}));
    // The traceback is closed before the error dialog it was opened from.
    traceback.Close(IDOK);
    dialog.Close(IDOK);
  });
  host.Run(
      "#DefineFunction Fail()\ntotal = missing + 1000000 + 2000000\n#EndFunction\nButtonNames('Fine', '')\n"
      "GoSub work\n:work\nFor i = 1 To 2\nFail()\nNext");
}

TEST(ErrorDialog, NamesTheFileAndTheLine) {
  WriteTestFile("bad.qxt", "\nx = 1 / 0\n");
  WriteTestFile("lib.qxt", "\n\n#DefineFunction Bad()\nx = 1 / 0\n#EndFunction\n");
  const struct {
    const char *script, *start, *file;
  } cases[] = {{"#include 'bad.qxt'", "On line 2 of ", "bad.qxt"},
               {"\n\n\nCall('bad.qxt', '')", "On line 2 of ", "bad.qxt"},
               {"Call('lib.qxt', '')\nBad()", "On line 4 of ", "lib.qxt"},
               {"#include 'lib.qxt'\n\nx = 1 / 0", "On line 3 of ", "main.qxt"}};
  for (const auto& example : cases) {
    // A new host for each case, so that functions defined by one script are unknown to the next.
    VisibleHost host;
    const DialogDriver user([&](DialogDriver& screen) {
      const DrivenDialog dialog = screen.Await("Error:");
      const std::string place = dialog.Text(IDC_ERROR_PLACE);
      EXPECT_TRUE(place.starts_with(example.start) && place.ends_with(example.file)) << place;
      dialog.Close(IDOK);
    });
    host.Run(example.script);
  }
}

TEST(ErrorDialog, ShortensALongPathInTheMiddle) {
  VisibleHost host;
  // Replaces the short name that the constructor has set. The path is too long for its field, and
  // the cut has to fall within the row of w so that drive and file name stay readable.
  host.engine->Service(ORN_SERVICE_SET_SCRIPT_FILE, ("C:\\" + std::string(200, 'w') + "\\main.qxt").c_str());
  const DialogDriver user([](DialogDriver& screen) {
    const DrivenDialog dialog = screen.Await("Error:");
    const std::string place = dialog.Text(IDC_ERROR_PLACE);
    EXPECT_TRUE(place.starts_with("On line 1 of C:") && place.ends_with("main.qxt")) << place;
    EXPECT_NE(place.find("w...w"), place.npos);
    dialog.Close(IDOK);
  });
  host.Run("x = 1 / 0");
}

// At file scope because the replaced function cannot capture.
Rows opened;

TEST(ErrorDialog, StartsABrowserWhosePathHasBlanks) {
  // Wine registers a way to open shortcuts, which would make the browser's command needless.
  RegDeleteTreeA(HKEY_CLASSES_ROOT, "InternetShortcut\\shell");
  constexpr char kCommand[] = R"("C:\Program Files\b.exe" "%1")";
  // The size takes in the terminating zero, as registry strings require.
  RegSetKeyValueA(HKEY_CLASSES_ROOT, "http\\shell\\open\\command", nullptr, REG_SZ, kCommand, sizeof kCommand);
  // The address alone is refused, as if nothing were registered for it, which forces the second
  // attempt through the browser's command. That one has parameters and gets 42, and values above
  // 32 mean success.
  const ImportPatch shell(
      "ShellExecuteA", +[](HWND, const char*, const char* file, const char* parameters) -> intptr_t {
        opened.push_back(file);
        return parameters ? 42 : SE_ERR_NOASSOC;
      });
  VisibleHost host;
  const DialogDriver user([](DialogDriver& screen) { screen.Await("Error:").Close(IDC_ERROR_SUPPORT); });
  EXPECT_EQ(host.Transcript("IntControl(50, 1, 'http://help', 0, 0)\nErrorMode(@NOTIFY)\nDebugTrace(5)\nEcho(1)"),
            "error 1809");
  // The address is tried first. The program then has to arrive without the quotes and without the
  // "%1" of its command.
  EXPECT_EQ(opened, (Rows{"http://help", R"(C:\Program Files\b.exe)"}));
}

// Joins the four fields of a step in reading order. An empty error field shows as "||" between
// outcome and next line.
std::string StepTexts(const DrivenDialog& step) {
  return step.Text(IDC_DEBUG_PREVIOUS) + '|' + step.Text(IDC_DEBUG_OUTCOME) + '|' + step.Text(IDC_DEBUG_ERROR) + '|' +
         step.Text(IDC_DEBUG_NEXT);
}

TEST(Debugger, StepsShowsAVariableAndTerminates) {
  VisibleHost host;
  const DialogDriver user([](DialogDriver& screen) {
    const DrivenDialog first = screen.Await("DEBUG");
    // The first stop comes before any statement has run, so the field for the previous line holds
    // a notice in place of code.
    EXPECT_EQ(StepTexts(first), "*** Debug Initialized ***|VALUE=> 0||name = 'Ada'");
    first.Press(IDC_DEBUG_SHOW_VAR);
    // The statement that assigns the variable is the next one and has not run yet.
    EXPECT_EQ(first.Text(IDC_DEBUG_VARIABLE), "name = ??? Unknown Variable");
    first.Close(IDOK);

    const DrivenDialog second = screen.Await("DEBUG");
    EXPECT_EQ(StepTexts(second), "name = 'Ada'|VALUE=> \"Ada\"||Echo(name)");
    // What is shown from an earlier look may stay in the field: the name before the sign is used,
    // and the rest is replaced by the current value.
    second.SetText(IDC_DEBUG_VARIABLE, "name = old answer");
    second.Press(IDC_DEBUG_SHOW_VAR);
    EXPECT_EQ(second.Text(IDC_DEBUG_VARIABLE), "name = \"Ada\"");
    second.Close(IDCANCEL);
  });
  // Cancelling the debugger ends the run with an error of its own. It must not jump to the
  // script's :CANCEL label, so 'handler' is not printed.
  EXPECT_EQ(host.Transcript("Debug(1, 'name')\nname = 'Ada'\nEcho(name)\n:CANCEL\nEcho('handler')"), "error 9999");
}

TEST(Debugger, RunsOnAndComesBackForTheFinalError) {
  VisibleHost host;
  const DialogDriver user([](DialogDriver& screen) {
    // This answer ends the stepping, so Echo(1) opens no dialog. The next one comes after the
    // script has called Debug(1) again.
    screen.Await("DEBUG").Close(IDC_DEBUG_RUN);
    screen.Await("DEBUG").Close(IDOK);
    screen.Await("Error:").Close(IDOK);
    // The debugger reports once more after the error dialog has been answered, with nothing left
    // to run but the end of the job.
    const DrivenDialog last = screen.Await("DEBUG");
    EXPECT_EQ(StepTexts(last), "x = 0 / 0|VALUE=> 0|TERMINAL ORN ERROR=>3062|;;;END OF JOB;;;");
    last.Close(IDOK);
  });
  EXPECT_EQ(host.Transcript("Debug(1)\nEcho(1)\nEcho(Debug(1))\nx = 0 / 0"), "1\n0\nerror 3062");
}

TEST(Debugger, StopsInASkippedRegionOnlyWhenAskedTo) {
  for (const int mode : {1, -1}) {
    VisibleHost host;
    // Both modes name x = 1 as the next line, though it will be skipped. With 1 the run then
    // passes to Debug(0) without another stop, while -1 also stops at the skipped line and at
    // EndIf.
    const std::vector<std::string> expected =
        mode == 1 ? Rows{"If 0|IF DO==>FALSE||x = 1"}
                  : Rows{"If 0|IF DO==>FALSE||x = 1", "x = 1|STATEMENT SKIPPED||EndIf", "EndIf|END OPERATOR||Debug(0)"};
    const DialogDriver user([&](DialogDriver& screen) {
      // The opening stop is the same in both modes and is not compared.
      screen.Await("DEBUG").Close(IDOK);
      for (const std::string& step : expected) {
        const DrivenDialog dialog = screen.Await("DEBUG");
        EXPECT_EQ(StepTexts(dialog), step) << "Debug(" << mode << ")";
        dialog.Close(IDOK);
      }
    });
    EXPECT_EQ(host.Transcript("Debug(" + std::to_string(mode) + ")\nIf 0\n  x = 1\nEndIf\nDebug(0)\nEcho(1)"), "1\n");
  }
}

// The trace behind its header, with plain line ends and without empty lines.
std::string TraceOf(std::string_view script) {
  TestHost host;
  host.engine->Service(ORN_SERVICE_SET_SCRIPT_FILE, "main.qxt");
  // The added first line moves the script down by one, so line numbers in the trace are one higher
  // than a count within the given text.
  host.Run("DebugTrace(104, 1)\n" + std::string(script));
  // A missing file gives an empty trace, which then fails the checks of the header.
  const std::string trace = ReadWholeFile(L"trace.txt").value_or("");
  EXPECT_NE(trace.find("\r\nORN test host\r\nORN DLL "), trace.npos) << trace;
  // This host hands the engine no module of its own: there is no program whose signature or manifest could count.
  EXPECT_NE(trace.find("\r\nValid Code Signature: No\r\nUAC Elevation Level: "), trace.npos) << trace;
  std::string lines;
  // The header ends with a rule of equals signs. The last six of them and the line end make the 8
  // characters to step over.
  for (const char c : trace.substr(trace.rfind("======\r\n") + 8)) {
    // Drops carriage returns, and drops a line feed at the start or right after another one.
    if (c != '\r' && (c != '\n' || !(lines.empty() || lines.ends_with('\n')))) lines += c;
  }
  return lines;
}

TEST(Trace, RecordsLoopsCallsAndErrors) {
  WriteTestFile("sub.qxt", "Return 'back'");
  const std::string trace = TraceOf(R"(#DefineFunction Twice(n)
Return n * 2
#EndFunction
DebugTrace(1, 'trace.txt')
For i = 1 To 1
  x = Twice(i)
Next
If x == 1
  x = 0
ElseIf x == 2
  Call('sub.qxt', '')
EndIf
ErrorMode(@OFF)
DebugTrace(5)
While 1
  x = 0 / 0
EndWhile)");
  // The trace names a called script by its full path, which depends on the directory the test runs
  // in.
  const std::string called = absolute(std::filesystem::path("sub.qxt")).string();
  EXPECT_EQ(trace.substr(0, trace.find("---------- Begin ZURUDEVE.INI")), R"(For i = 1 To 1
FOR TRUE==>1
x = Twice(i)
CALLING UDF (twice)
RETURNING FROM UDF (twice)
x = Twice(i)
VALUE INT => 2
Next
END OPERATOR
To 1
END OPERATOR
ElseIf x == 2
ELSEIF DO==>TRUE
Call('sub.qxt', '')
CALLING SCRIPT ()" + called + R"()
RETURNING FROM SCRIPT ()" + called + R"()
Call('sub.qxt', '')
VALUE STRING => "back"
EndIf
END OPERATOR
********** ErrorMode: @OFF **********
ErrorMode(@OFF)
VALUE INT => 1
DebugTrace(5)
VALUE INT => 0
ORN ERROR SUPPRESSED =>1809 (Invalid request number)
While 1
WHILE==>TRUE
x = 0 / 0
VALUE INT => 0
TERMINAL ORN ERROR=>3062 (Attempt to divide by zero)
;;;END OF JOB;;;
---------- Begin structure stack dump ----------
  1 while              16 While 1                          main.qxt
-------- End structure stack dump --------
)");
}

TEST(Trace, FollowsIntoAFunctionOnRequest) {
  // The request is made inside the function, from where its lines are traced as well. Without it a
  // call leaves just the lines for calling and returning.
  const std::string trace =
      TraceOf("#DefineFunction F()\nDebugTrace(22)\nReturn 1.5\n#EndFunction\nDebugTrace(1, 'trace.txt')\nF()");
  EXPECT_NE(trace.find("--- In UDF (f) ---\n"), trace.npos) << trace;
  EXPECT_TRUE(
      trace.ends_with("Return 1.5\nRETURN VALUE FLOAT => 1.5\n--- Leaving UDF (f) ---\nRETURNING FROM UDF (f)\n"
                      "F()\nVALUE FLOAT => 1.5\n--- Normal termination ---\n;;;END OF JOB;;;\n"))
      << trace;
}

TEST(Trace, DumpsOnlyTheFailureInMode2) {
  // The assignment ran with tracing on and yet has no entry: this mode writes nothing until the
  // run fails, then the failing line and the variables.
  EXPECT_EQ(TraceOf("DebugTrace(2, 'trace.txt')\nname = 'Ada'\nErrorEvent(-3, 7001, 'Broken')"),
            R"(ErrorEvent(-3, 7001, 'Broken')
VALUE INT => 0
TERMINAL USER-DEFINED ERROR=>7001 (Broken)
;;;END OF JOB;;;
---------- Begin variable table dump ----------
name           Ada
----------- End variable table dump -----------
************************************************************
)");
}

// ErrorEvent leaves the preset result, also when the run goes on.
TEST(Trace, ShowsNoResultOfErrorEvent) {
  const std::string trace = TraceOf("DebugTrace(1, 'trace.txt')\nErrorMode(@OFF)\nErrorEvent(-1, 7005, 'my text')");
  EXPECT_NE(trace.find("\nErrorEvent(-1, 7005, 'my text')\nVALUE INT => 0\n"), trace.npos) << trace;
}

TEST(Trace, WritesDumpsOnRequest) {
  // The requests are made in one run, and the trace has to hold a part from several of them. The
  // text 'x' is no valid parameter and has to be reported without ending the run.
  const std::string trace = TraceOf(
      "DebugTrace(100, 'trace.txt')\nDebugTrace(208)\nDebugTrace(3, 'unseen')\nDebugTrace(205)\nDebugTrace(277)\n"
      "DebugTrace(277, 'x')\nDebugTrace(277, 103)");
  for (const char* wanted : {"dump ----------\n   0,  1,  0000000000000000,         0,   1,  !\n",
                             "\nNumber of UDF slots available: 512\n", "\nInvalid param: x\n", "\nList of UDF's:\n"}) {
    EXPECT_NE(trace.find(wanted), trace.npos) << wanted;
  }
  // This request is accepted, but the text passed with it must not reach the trace.
  EXPECT_EQ(trace.find("unseen"), trace.npos);
}

TEST(Trace, WritesLookupsAlsoOfALineThatHasRunBefore) {
  // In the first pass i is 0 and Abs(7) runs without its lookup being written. The second pass
  // switches the writing on, and the line has to be reported although it has been looked up
  // already.
  const std::string trace = TraceOf("DebugTrace(1, 'trace.txt')\nFor i = 0 To 1\nDebugTrace(103, i)\nAbs(7)\nNext");
  EXPECT_NE(trace.find("lpBDS->prog:          Abs(7) \n"), trace.npos) << trace;
}

// The next answer of the replaced function. It starts as FALSE, and the first call sets it to
// TRUE.
BOOL logOffAnswer;

TEST(EndSession, EndsTheRunQuietlyOnlyWhenAccepted) {
  // Without this the second EndSession would log the user off. Flags and reason are checked
  // together as one number.
  const ImportPatch logOff(
      "ExitWindowsEx", +[](UINT flags, DWORD reason) {
        EXPECT_EQ(flags | reason, 0x80040001);
        return std::exchange(logOffAnswer, TRUE);
      });
  TestHost host;
  // The refused request gives 0 and the script goes on. The accepted one gives 1, which is still
  // printed, and then the run ends without an error box and before the last line.
  const RunResult result = host.Run("Echo(EndSession())\nEcho(EndSession())\nEcho('never')");
  EXPECT_EQ(result.output, "0\n1\n");
  EXPECT_TRUE(result.boxes.empty());
}

}  // namespace
