// The .NET host against the stand-in runtime, which lies beside this program.
#include <gtest/gtest.h>

#include "base/owners.h"
#include "base/paths.h"
#include "base/text.h"
#include "support/import_patch.h"
#include "support/test_host.h"

namespace {

class DotNet : public testing::Test {
 protected:
  void TearDown() override {
    host_.reset();
    // Fetching the log also refreshes liveObjects_, so it has to happen after the host is gone and
    // before the count is compared.
    TakeLog();
    EXPECT_EQ(liveObjects_, 0);
    // The environment belongs to the process, so a value left here would steer the next test.
    SetEnvironmentVariableA("STAND_IN_BIND", nullptr);
  }

  std::string TakeLog() {
    // The runtime library is looked up among the loaded modules and is not loaded here. If the
    // export is not found, the log is empty and the count keeps its last value.
    const auto take = FindExport<int(BSTR*)>(GetModuleHandleA("mscoree"), "TakeLog");
    UniqueBstr log;
    if (take) liveObjects_ = take(log.Receive());
    return Narrow(CText(log.Get()));
  }

  void Expect(std::string_view script, const std::string& transcript) {
    // Printed output ends with a line break, but an error number does not.
    EXPECT_EQ(host_->Transcript(script), transcript.starts_with("error") ? transcript : transcript + '\n') << script;
  }

  void LoadSamples() {
    Expect("Echo(ObjectClrOption('USE', 'Samples'))\nc = ObjectClrNew('Sample.Counter', 3)", "1");
    // Discards the entries of the start, so that a test's next log begins with its own calls.
    TakeLog();
  }

  // The error that the statement ends with, and its additional text, which an instance would go on adding to.
  std::string ErrorInfo(const std::string& statement) {
    // Each call builds a host of its own, which ends with the statement, so additional text cannot
    // pile up from one call to the next.
    return TestHost().Transcript(
        "ObjectClrOption('use', 'Samples')\nc = ObjectClrNew('Sample.Counter')\n"
        "IntControl(73, 1, 0, 0, 0)\n" +
        statement + "\n:QxErrorHandler\nEcho(LastError() : qxerroradditionalinfo)");
  }

  // The expected name of the application domain contains the id of the thread that runs the test.
  const std::string domain_ = Format("QxAppDomain_%lu", GetCurrentThreadId());
  std::unique_ptr<TestHost> host_ = std::make_unique<TestHost>();
  int liveObjects_ = 0;
};

// The empty version takes back 'v1', so the log shows v4.0.30319.
TEST_F(DotNet, StartsTheNewestRuntimeAndUnloadsItsDomain) {
  Expect("Echo(ObjectClrOption('version', 'v1') : ObjectClrOption('version', ''))", "11");
  Expect("ObjectClrOption('colour', 1)", "error 1850");
  Expect("ObjectClrOption('use', 'Missing')", "error 1299");
  Expect("ObjectClrOption('appbase', 'C:')", "error 1849");
  Expect("ObjectClrNew('Sample.Counter')", "error 1848");
  // The unload entry is written when the host ends, so the host must go before the log is read.
  host_.reset();
  const std::string program = Narrow(ModuleFileName(nullptr));
  const std::string folder = program.substr(0, program.rfind('\\'));
  EXPECT_EQ(TakeLog(), "v4.0.30319 wks 3;start;" + domain_ + " in " + folder + ";unload " + domain_ + ";");
}

// With STAND_IN_BIND at 1 the log has no "start" entry, as the runtime counts as running already.
// The chosen version and base folder still appear in it.
TEST_F(DotNet, JoinsARunningRuntimeWithTheOptions) {
  SetEnvironmentVariableA("STAND_IN_BIND", "1");
  Expect(
      "Echo(ObjectClrOption('Version', 'v2') : ObjectClrOption('AppBase', 'C:') : ObjectClrOption('use', 'Samples'))",
      "111");
  EXPECT_EQ(TakeLog(), "v2 wks 3;" + domain_ + " in C:;");
}

// The runtime fails in two ways here, first while it is bound and then because its library cannot
// be loaded, and both give error 1845.
TEST_F(DotNet, ReportsARuntimeThatCannotBeLoaded) {
  SetEnvironmentVariableA("STAND_IN_BIND", "80131700");
  Expect("ObjectClrNew('System.Object')", "error 1845");
  SetEnvironmentVariableA("STAND_IN_BIND", nullptr);
  const ImportPatch missing("LoadLibraryA", +[](const char*) { return HMODULE{}; });
  Expect("ObjectClrOption('use', 'Samples')", "error 1845");
}

// Label tells which constructor ran: 3 picks the one for Int32, while the text '7' matches none
// exactly and is left to late binding, hence "late7".
TEST_F(DotNet, Constructs) {
  LoadSamples();
  Expect("Echo(c.Label : c.Count)", "Int32,3");
  Expect("n = ObjectClrNew('Sample.Counter')\nEcho(n.Label : n.Count)", "0");
  Expect("n = ObjectClrNew('Sample.Counter', '7')\nEcho(n.Label : n.Count)", "late7");
  Expect("n = ObjectClrNew('System.Int32', '12')\nEcho(c.Show(n))", "Int32, 3");
  Expect("tools = ObjectClrNew('Sample.Tools')\nEcho(tools.Show(1.5))", "Double, 5");
  Expect("ObjectClrNew('Sample.Counter', 1, 2)", "error 1847");
  Expect("ObjectClrNew('Sample.Counter', ObjectClrType('System.Int64', 1))", "error 1851");
}

// Show returns the parameter types of the overload, then the variant types received. A type in
// front of an argument changes the choice: a plain array is taken as Array and arrives as 8204,
// but 'ARRAY|I2' makes it Int16[] and 8194 = 8192 + 2. The conversion works on a copy, so x
// remains an integer after UI1:x.
TEST_F(DotNet, ChoosesOverloadsByTheTypesOfArguments) {
  LoadSamples();
  Expect("Echo(c.Show(1, 'a', BOOL:1, INT:-9, R4:1, c))",
         "Int32,String,Boolean,IntPtr,Single,Counter, 3 8 11 16406=-9 4 13=3");
  Expect("Echo(c.Show(System.Int64:1, ObjectClrType('System.Int16', ObjectClrType('No.Type', 2))))",
         "Int64,Int16, 3 3");
  Expect("Echo(c.Show(System.Object:c, ObjectClrType('Sample.Tools', c)))", "Object,Tools, 13=3 13=3");
  Expect("a = ArrDimension(2)\nArrInitialize(a, 1)\nEcho(c.Show(a, 'ARRAY|I2':a, System.String:a, System.Array:a))",
         "Array,Int16[],String[],Array, 8204 8194 8204 8204");
  Expect("x = 5\nEcho(c.Show(UI1:x) : ' ' : VarType(x))", "late 17 1");
  Expect("Echo(c.Stale())", "late");
  Expect("c.Show(System.Byte:1)", "error 1851");
  Expect("c.Show(No.Type:1)", "error 1848");
  Expect("c.Show(NULL:0)", "error 1257");
  Expect("d = ObjectCreate('Scripting.Dictionary')\nd.Exists(System.Int64:1)", "error 1702");
}

TEST_F(DotNet, ReachesMembersAndElements) {
  LoadSamples();
  // Next gives a counter one higher, so two steps from 5 lead to 7. Member names are
  // case-sensitive, which is why c.count fails further down.
  Expect("c.Count = 5\nc.Label = 'five'\nEcho(c.Label : c.Next().Next.Count)", "five7");
  Expect("c.Count = '2'\nEcho(c.Nobody.Show(1))", "Int32, 3");
  Expect("all = ''\nForEach each In c\nall = all : each.Count\nNext\nEcho(all)", "21");
  Expect("c.Count = ObjectClrType('System.Int64', 1)", "error 1851");
  Expect("c.count", "error 1258");
  Expect("c.Next = 1", "error 1257");
}

TEST_F(DotNet, RunsWhatThrowsOnceAndTellsTheInnerException) {
  EXPECT_EQ(ErrorInfo("c.Fail()"), "1261COM/CLR Exception:\n\n    Samples\n    Out of beans\n");
  EXPECT_EQ(ErrorInfo("ObjectClrNew('Sample.Counter', -1)"), "1847CLR Error:\n\n    Samples\n    Out of beans\n");
  const std::string log = TakeLog();
  EXPECT_NE(log.find("threw;"), log.npos);
  // An exception from the constructor or method must not look like a failed match, or late binding
  // would run the same code a second time and log "threw;" twice in a row.
  EXPECT_EQ(log.find("threw;threw;"), log.npos);
  EXPECT_EQ(ErrorInfo("ObjectClrNew('Sample.Counter', 'x')"), "1847CLR Error:\n\n    mscorlib\n    No such member\n");
}

// The second host uses the same runtime on the same thread and ends before c is used again, so its
// end must not take the first host's domain along.
TEST_F(DotNet, OutlivesAnotherInstance) {
  LoadSamples();
  EXPECT_EQ(TestHost().Transcript("ObjectClrOption('use', 'Samples')"), "");
  Expect("c.Count = 4\nEcho(c.Count)", "4");
}

}  // namespace
