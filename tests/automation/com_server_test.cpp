// Member calls, arrays, buffers and events against a server that tells what it was given and counts its objects.
#include "fixtures/com_server/com_server.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "support/import_patch.h"
#include "support/test_host.h"

namespace {

// Runs script snippets in one test host and compares the printed text, or the closing error
// number, with literals. The fixture creates a COM object in the script variable p before each
// test, and Run turns a transcript into a single line that Check compares row by row. Variables,
// arrays and handlers that one row sets up stay for the rows after it, so the order within a table
// matters. When a test ends, the host is dropped first, and the server is then asked whether
// objects are still alive or were misused.
struct Case {
  const char* script;
  const char* transcript;
};

class Automation : public testing::Test {
 protected:
  // An error would appear in the transcript, so an empty one shows that p was created. The
  // assertion stops the test here, as no row makes sense without p.
  void SetUp() override { ASSERT_EQ(Run(R"(p = ObjectCreate("Orn.Probe"))"), ""); }

  void TearDown() override {
    // The script's variables still hold objects at this point, so the count below means something
    // only once the host is gone.
    host_.reset();
    EXPECT_EQ(ComServer::LiveObjects(), 0);
    EXPECT_FALSE(ComServer::Misused());
  }

  // Lines of output are joined by "|".
  std::string Run(std::string_view script) {
    std::string transcript = host_->Transcript(script);
    // Dropped before the replacement, or every normal result would end in "|". A transcript that
    // ends in an error has no closing line break, so "0\nerror 1635" becomes "0|error 1635".
    if (transcript.ends_with('\n')) transcript.pop_back();
    std::ranges::replace(transcript, '\n', '|');
    return transcript;
  }

  // A failing row prints its script and the loop goes on, so look at the first failure first:
  // later rows may fail just because a variable was not set.
  void Check(std::initializer_list<Case> cases) {
    for (const auto [script, transcript] : cases) EXPECT_EQ(Run(script), transcript) << script;
  }

  // Declared before the host, so the server exists when the host is built and outlasts it.
  ComServer server_;
  std::unique_ptr<TestHost> host_ = std::make_unique<TestHost>();
};

// Show answers with the variant type and value of what arrived: 3 is VT_I4, 5 VT_R8, 8 VT_BSTR, 9
// VT_DISPATCH. An omitted argument arrives as VT_ERROR, 10, but the one after a trailing comma is
// not passed. ui1:300 wraps to 300 - 256 = 44, and the date 24:1:5 becomes day 45296. Named
// arguments follow a "#" with their dispatch id. A put shows as flag 4 with id -3, the standard id
// of a property's new value, so p.Size = 7 gives "4 #-3:2=7".
TEST_F(Automation, ReadsArguments) {
  Check({
      {R"(Echo(p.Show(1, 2.5, "a", p)))", "3=1 5=2.5 8=a 9="},
      {"Echo(p.Show(, 5,, 6,) : p.Show() : p.Show)", "10= 3=5 10= 3=6"},
      {R"(Echo(p.Show(VT_BSTR:5, ui1:300, NULL:0, CY:"#currency:1.5", CY:"abc")))", "8=5 17=44 1= 6=1.5 8=abc"},
      {R"(Echo(p.Show(:"a":1, ("b":2), -p.Listeners, !p.Listeners)))", "8=a1 8=b2 3=0 3=1"},
      {R"(Echo(p.Typed(5, 2.5, 7, "24:1:5")))", "11=-1 17=2 8=7 7=45296"},
      {"Echo(p.Typed(0 :: day = 3, text = 1))", "11=0 #3:7=3 #2:8=1"},
      {"Echo(p.Child.Child() . Same(p).Show(1))", "3=1"},
      {"all = ArrDimension(2)\nall[1] = p\nptr = &p\nall[0] = ptr\nEcho(all[1].Show(1) : *ptr.Show(2) : "
       "*all[0].Show(3))",
       "3=13=23=3"},
      {"ptr = &p\nEcho(*ptr.Show(1) : p.Show(2))\n*ptr.Size = 9\nEcho(p.LastPut)", "3=13=2|4 #-3:2=9"},
      {"p.Size = 7\nEcho(p.LastPut)", "4 #-3:2=7"},
      {"x = p.Size = 5", "error 3069"},
      {"If p.Size = 5 Then x = 1", "error 3069"},
      {"p.Size = 5 6", "error 3074"},
      {"p.", "error 3074"},
      {"p.Show(R2:5)", "error 1702"},
      {"Echo(p.Show('key' : 5))", "8=key5"},
      {"p.Show(1 2)", "error 1134"},
      {"p.Show(unset)", "error 3052"},
      {"p.Typed(:: flag 1)", "error 3250"},
      {"p.Typed(:: , flag = 1)", "error 3250"},
      {"p.Typed(:: nameless = 1)", "error 1258"},
      {R"(p.Typed(1, "x"))", "error 1257"},
      {R"(p.Show(CY:"#CURRENCY:abc"))", "error 1648"},
      {"nobody.Show", "error 3246"},
      {"x = 1\nx.Show", "error 3131"},
      {"p.Show.Show", "error 3131"},
      {"x = *p.Show", "error 3813"},
  });
}

// A currency without a fraction comes back as an integer, so 7 / 2 is 3, while 7.5 / 2 is 3.75. An
// I8 too large for 32 bits becomes a floating-point number. The text "ab" turned into a UI1 array
// gives the four bytes of its UTF-16 form, so the element at index 2 is 98, the letter b.
TEST_F(Automation, ConvertsResults) {
  Check({
      {R"(Echo(p.Same(DATE:"2024:02:29:10:00:00") : " " : p.Same(R4:0.1) : " " : p.Same(NULL:0) : p.Same(BOOL:1)))",
       "2024:02:29:10:00:00 0.1 -1"},
      {R"(Echo(p.Same(CY:7) / 2 : " " : p.Same(CY:7.5) / 2 : " " : p.Same(I8:"5000000000") / 1000))",
       "3 3.75 5000000.0"},
      {R"(Echo(p.Same("10") > 9))", "1"},
      {R"(Echo(ObjectType("DECIMAL", 1.2345678901234567890123)))", "1.2345678901234567890123"},
      {R"(x = ObjectType("vt_dispatch", 0))"
       "\nEcho(ObjectTypeGet(x) : VarType(x) : x)",
       "DISPATCH5120"},
      {R"(x = ObjectType("ui1|array", "ab"))"
       "\nEcho(ObjectTypeGet(x) : ArrInfo(x, 1) : x[2])",
       "ARRAY|UI1498"},
      {R"(ObjectType("ARRAY|I4", p.Listeners))", "error 1703"},
      {R"(ObjectType("DATE", "never"))", "error 1703"},
      {R"(ObjectType("I4|R8", 1))", "error 1702"},
      {R"(ObjectType("ARRAY|NULL", 1))", "error 1702"},
  });
  // The same type names are looked up directly here, in lower case and with the prefix "vt_".
  int kind = 0;
  EXPECT_EQ(MyVariantStrToNum("vt_date", &kind), VT_DATE);
  EXPECT_EQ(kind, 2);
  // kind still holds 2 from the call above, so the 0 below shows that a refused name resets it as
  // well.
  EXPECT_EQ(MyVariantStrToNum("BSTR", &kind), -1);
  EXPECT_EQ(kind, 0);
}

// Fill replaces its first argument and doubles its second, so 21 becomes 42 and then 84, while c
// stays 3. The copy of a taken before the second call keeps its text after a is dropped, so the
// two do not share storage.
TEST_F(Automation, WritesBackByDeclaredDirection) {
  // Forget destroys the array whose element has already been named as the argument to be written
  // back. The call has to finish without that target, and cells stays undefined.
  Run("#DefineSubroutine Forget()\nDrop(cells)\nReturn 1\n#EndSubroutine");
  Check({
      {"a = 'x'\nb = 21\nc = 3\np.Fill(a, b, c)\nEcho(a : b + 0 : c : ObjectTypeGet(a))", "filled423BYREF|BSTR"},
      {"copy = a\np.Fill(a, b, c)\nDrop(a)\nEcho(copy : b)", "filled84"},
      {"cells = ArrDimension(2)\ncells[1] = 0\np.Replace(cells[1], p.Child)\nEcho(cells[1].Show(1))", "3=1"},
      {"p.Replace(cells[1], Forget())\nEcho(IsDefined(cells))", "0"},
      {"p.Replace(c, p.Grid)\nc[0, 0] = 5\nEcho(ObjectTypeGet(c) : c[0, 0] : c[0, 1])", "BYREF|VARIANT5210"},
      {"t = 'mine'\np.Overwrite(t, 'theirs')\nEcho(t)", "theirs"},
  });
}

// ArrDimension(2, 3) arrives as [3][2], with type 8204 = VT_ARRAY 8192 + VT_VARIANT 12. Assigning
// an array copies it: h[2, 0] = '7' leaves 112 in g. Two loops over one array keep separate
// positions, hence aa, ab, ba, bb, and a collection gives 0 once after its last item and then
// starts again. In the last row the right side replaces w while its element is the target, which
// ends in error 1637.
TEST_F(Automation, PassesArraysWithTheirDimensionsReversed) {
  Check({
      {"a = ArrDimension(2, 3)\na[1, 2] = 'last'\nEcho(p.Show((a), ArrDimension(0)))", "8204=[3][2] 8204=[0]"},
      {"Echo(ObjectTypeGet(a) : a[1, 2] : ObjectTypeGet(a[0, 0]))", "ARRAY|VARIANTlastERROR"},
      {"g = p.Grid\nEcho(ArrInfo(g, 0) : ArrInfo(g, 1) : ArrInfo(g, 2) : ArrInfo(g, 6) : ' ' : g[2, 0])", "2326 112"},
      {"h = g\nh[2, 0] = '7'\nEcho(h[2, 0] : ' ' : g[2, 0])", "7 112"},
      {"g[3, 0] = 1", "error 1636"},
      {"x = g[0]", "error 1635"},
      {"x = g[-1, 0]", "error 1628"},
      {"g[0, 0] = 'x'", "error 1257"},
      {"ForEach x In g\nNext", "error 1690"},
      {"m = ArrDimension(2)\nm[0] = p.Listeners\nm[1] = 'x'\np.Show(m)", "error 1257"},
      {"m[0] = 'never'\np.Dates(m)", "error 1257"},
      {"m[0] = p\nm[1] = p.Child\nobjects = ObjectType('ARRAY', m)\nEcho(ObjectTypeGet(objects) : objects[1].Show(1))",
       "ARRAY|DISPATCH3=1"},
      {"w = p.Same(Arrayize('a,b', ','))\nEcho(ArrayToStr(w))\nForEach x In w\nForEach y In w\nEcho(x : y)\nNext\nNext",
       "ab|aa|ab|ba|bb"},
      {"o = ObjectCollectionOpen(w)\nFor i = 1 To 4\nEcho(ObjectCollectionNext(o))\nNext", "a|b|0|a"},
      {"#DefineSubroutine Swap()\nw = 1\nReturn 1\n#EndSubroutine\nw[0] = Swap()", "error 1637"},
  });
}

// A buffer travels as a byte array, 8209 = 8192 + 17, of the 3 bytes poked into it, not of the 4
// allocated. Once 301 is set, the same buffer goes out as the text abc, and it grows when the
// answer is longer than its allocation. The ten characters of 'twenty....' come back as 20 bytes
// of UTF-16. In the row with 306, Fill doubles 21 to 42 in place and the end of data is 4, which
// prints as "424".
TEST_F(Automation, PassesBuffers) {
  Check({
      {"b = BinaryAlloc(4)\nBinaryPokeStr(b, 0, 'abc')\nEcho(p.Bytes(b))", "8209=[3]"},
      {"p.Show(b)", "error 1517"},
      {"BinaryOleType(b, 301, 0, 0, 0)\nEcho(p.Show(b))\np.Overwrite(b, 'a longer text')\nEcho(BinaryPeekStr(b, 0, "
       "13))",
       "8=abc|a longer text"},
      {"BinaryOleType(b, 303, 0, 0, 0)\np.Overwrite(b, ObjectType('ARRAY|UI1', 'twenty....'))\nEcho(BinaryEodGet(b))",
       "20"},
      {"p.Overwrite(b, 1)", "error 1257"},
      {"BinaryOleType(b, 306, 0, 0, 0)\nBinaryPoke4(b, 0, 21)\np.Fill('', b, 0)\nEcho(BinaryPeek4(b, 0) : "
       "BinaryEodGet(b))",
       "424"},
      {"small = BinaryAlloc(2)\nBinaryOleType(small, 311, 0, 0, 0)\np.Show(small)", "error 1678"},
      {"n = ArrDimension(2)\nn[0] = 1\nn[1] = 2\nEcho(BinaryPeek4(BinaryAllocArray(n), 4))", "2"},
      {"Echo(BinaryEodGet(BinaryAllocArray(ObjectType('ARRAY|I2', n))))", "4"},
      {"n[1] = 2.5\nBinaryAllocArray(n)", "error 1747"},
      {"BinaryAllocArray(p.Same(n))", "error 1746"},
      {"BinaryAllocArray(p.Grid)", "error 1635"},
      {"BinaryAllocArray(1)", "error 1641"},
  });
}

// Row 0 of the array holds the number of constants, and the rows from 1 on hold a name in column 0
// and its value in column 1. Red is thus in row 3 with the value 1, and the final 2 is c.GREEN.
TEST_F(Automation, ListsVisibleConstantsOnce) {
  Check({
      {"c = ObjectConstantsGet(p)\nt = ObjectConstToArray(c)\nEcho(t[0, 0] : t[1, 0] : t[3, 0] : t[3, 1] : c.GREEN)",
       "3AmberRed12"},
      {"c.Secret", "error 1255"},
      {"c.Red.Dark", "error 3074"},
      {"c.Red(1)", "error 3066"},
      {"p.Show(c)", "error 1257"},
      {"ObjectConstToArray(p)", "error 1750"},
      {"ObjectConstantsGet(1)", "error 3131"},
  });
}

// The argument of Nonsense picks the kind of malformed answer. For 4 the array has no dimensions,
// so ArrInfo gives 0 and an index is refused. The check of live objects at the end of the test
// covers these refused results too.
TEST_F(Automation, SurvivesNonsense) {
  Check({
      {"p.Nonsense(0).Show", "error 3131"},
      {"p.Nonsense(1).Show", "error 3131"},
      {"p.Nonsense(2)", "error 1570"},
      {"p.Nonsense(3)", "error 1260"},
      {"x = p.Nonsense(4)\nEcho(ArrInfo(x, 0))\ny = x[0]", "0|error 1635"},
      {"x = p.Nonsense(5)\nEcho(ObjectTypeGet(x) : x)\nDrop(x)", "I477"},
      {"p.Nonsense(6)", "error 1570"},
      {"x = p.Nonsense(7)\ny = x[2]", "error 1675"},
      {"ForEach x In p\nNext", "error 1690"},
  });
}

TEST_F(Automation, ReleasesEachObjectWithItsLastValue) {
  // copy still refers to the first object after Drop(p), so that one and the child are the two
  // counted below.
  Run("copy = p\nchild = p.Child\nDrop(p)");
  EXPECT_EQ(ComServer::LiveObjects(), 2);
  // The child objects made for this call exist by the time 1 / 0 fails, and the count of 1 further
  // down shows that they were released although the call never took place.
  EXPECT_EQ(Run("copy.Child.Show(copy.Child, 1 / 0)"), "error 3062");
  // The argument closes the very object whose method is being called. The call still reaches it
  // and prints 3=1, the result of ObjectClose, and the second close finds nothing to close.
  EXPECT_EQ(Run("Echo(child.Show(ObjectClose(child)) : VarType(child))\nObjectClose(child)"), "3=11|error 3130");
  EXPECT_EQ(ComServer::LiveObjects(), 1);
  // Overwriting the last reference has to release the object at once, without waiting for the host
  // to end.
  Run("copy = 0");
  EXPECT_EQ(ComServer::LiveObjects(), 0);
}

TEST_F(Automation, RecordsFailuresWithoutForeignLineBreaks) {
  // The replacement function is a lambda turned into a plain function pointer by the "+", so it
  // cannot capture. A static local is visible to it without capture.
  static std::string written;
  // A static keeps its contents when the test is repeated in the same process.
  written.clear();
  const ImportPatch settings(
      "WritePrivateProfileStringW", +[](LPCWSTR, LPCWSTR key, LPCWSTR text, LPCWSTR) -> BOOL {
        // A null text, which asks this function to delete the key, is recorded as empty. The cast
        // to char is meant for the plain ASCII that this test sends.
        for (const wchar_t c : std::wstring(key) + L'=' + (text ? text : L"") + L'|') written += static_cast<char>(c);
        return TRUE;
      });
  // IntControl(73, 1, ...) makes the failing statement at %s continue at the label
  // :qxerrorhandler, where the additional error text can be printed.
  const char* script = "IntControl(73, 1, 0, 0, 0)\n%s\n:qxerrorhandler\nEcho(qxerroradditionalinfo)";
  EXPECT_EQ(Run(Format(script, "p.Throw('[a=b', :'one' : @LF : '[MAIN]')")),
            "COM/CLR Exception:||    [a=b|    one|[MAIN]");
  // The thrown text would read as settings syntax, so "[" and "=" in the key become "_" and the
  // line break becomes a space. Without that, "[MAIN]" would stand on a line of its own and look
  // like a section.
  EXPECT_TRUE(written.starts_with("_a_b=one [MAIN]|Function=InvokeMember|ErrorCode=9 (0x80020009)|")) << written;
  // A literal argument is named by its position, and a variable by its name, as the next check
  // shows.
  EXPECT_TRUE(Run(Format(script, "p.Reject(1, 2, 3)")).ends_with("Method Parameter:||    parameter 2"));
  EXPECT_TRUE(Run(Format(script, "bad = 1\np.Reject(bad, 3)")).ends_with("Method Parameter:||    bad"));
}

// Covers how handlers are added, replaced and removed, and how their arguments and results travel
// back to the object that fired the event.
TEST_F(Automation, DeliversEvents) {
  // The functions are defined in a run of their own, and the host keeps them for the table below.
  Run(R"(
#DefineFunction OnAsked(byValue, number, text, unchanged)
  Echo("replaced")
#EndFunction
#DefineFunction Answer(byValue, number, text, unchanged)
  text = byValue : unchanged
  byValue = "stolen"
  number = number + 1
  unchanged = 0
  Return "12"
#EndFunction
#DefineFunction Doubled(n)
  Return 2 * n
#EndFunction
#DefineSubroutine OnNamed(first, second, third)
  p.Ask(1)
#EndSubroutine
#DefineFunction FireInside(source)
  n = "local"
  source.AskByName
  Return n : IsDefined(seen)
#EndFunction)");
  // Adding Answer for the same event, in other case, replaces OnAsked, so "replaced" is never
  // printed. In Ask(41) the by-value text stays "mine", the number comes back as 42 under 16406 =
  // VT_BYREF 16384 + VT_INT 22, and the returned "12" is converted to an integer. Note runs on
  // behalf of FireInside but sets its variable at script level: within the function seen is
  // undefined, and afterwards it prints 10060.
  Check({
      {"Echo(ObjectEventAdd(p, 'asked', 'OnAsked') : ObjectEventAdd(p, 'Asked', 'Answer'))\nEcho(p.Ask(41))",
       "11|8=mine 16406=42 16392=mine7 16387=7 -> 3=12"},
      {"other = p.Child\nother.Show(p)\nEcho(p.Listeners)", "1"},
      // The event inside an event is refused, which fails the handler's own call.
      {"ObjectEventAdd(p, 'Named', 'OnNamed')\np.AskByName", "error 1255"},
      {"ObjectEventRemove(p, 'Asked')\nObjectEventRemove(p, 'Asked')", "error 1753"},
      {"Echo(ObjectEventRemove(p, 'Named') : p.Listeners)", "10"},
      {"#DefineSubroutine Note(first, second, third)\nseen = first : second : Doubled(third)\n#EndSubroutine\n"
       "ObjectEventAdd(p, 'Named', 'Note')\nEcho(FireInside(p) : ' ' : seen)",
       "local0 10060"},
      {"ObjectEventAdd(p.Child, 'Asked', 'Answer')", "error 1594"},
      {"ObjectEventAdd(p, 'Unheard', 'Answer')", "error 1753"},
      {"ObjectEventAdd(p, 'Asked', 'Nobody')", "error 1751"},
      {"ObjectEventAdd(p, 'Asked', 'Doubled')", "error 1756"},
      {"ObjectEventAdd(other, 'Asked', 'Answer')", "error 1752"},
      {"early = ObjectCreate('Orn.EarlyProbe')\n#DefineFunction None()\n#EndFunction\n"
       "ObjectEventAdd(early, 'Happened', 'None')",
       "error 1754"},
  });
}

// Exit inside a handler ends the script even with errors switched off, so "ran on" is not printed.
// In the second row the handler removes itself and drops p while p's own method is still running,
// and the result "taken" must still arrive.
TEST_F(Automation, LetsAHandlerEndTheRunOrDropItsObject) {
  Check({
      {"#DefineSubroutine Leave(a, b, c, d)\nExit\n#EndSubroutine\nObjectEventAdd(p, 'Asked', 'Leave')\n"
       "ErrorMode(@OFF)\np.Ask(1)\nEcho('ran on')",
       "error 9000"},
      {"#DefineSubroutine Quit(a, b, c)\nObjectEventRemove(p, 'Named')\nDrop(p)\n#EndSubroutine\n"
       "ObjectEventAdd(p, 'Named', 'Quit')\nEcho(p.AskByName)",
       "taken"},
  });
  // Checked before the host is dropped, so it is the Drop inside the handler that must have
  // released the object.
  EXPECT_EQ(ComServer::LiveObjects(), 0);
}

}  // namespace
