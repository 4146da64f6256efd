/*
 * Drives the engine the way a host program does and checks what comes back: return codes, script
 * output, error numbers, notices and raw memory. A typical test builds a TestHost, registers host
 * functions or a notice handler, runs short scripts and compares the transcript, which holds the
 * output followed by any error. Runs on one TestHost share an instance, so later scripts depend on
 * what earlier ones left. Registered functions capture nothing and reach the test through static
 * variables, while the notice handler captures locals.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "base/owners.h"
#include "support/import_patch.h"
#include "support/sandbox.h"
#include "support/test_host.h"

namespace {

// The pointer field carries the number itself here, so it is cast and not followed.
intptr_t NumberIn(const ExtenderValue& value) { return reinterpret_cast<intptr_t>(value.pointer); }
std::string TextIn(const ExtenderValue& value) { return static_cast<const char*>(value.pointer); }

TEST(Init, ChecksOnlyTheVersionByte) {
  static std::string shown;
  // The comma stores the text and then answers IDOK, so no real box waits for a click.
  const ImportPatch box("MessageBoxA", +[](HWND, const char* text, const char*, UINT) { return shown = text, IDOK; });
  // The low byte FF is ignored. Without a block the call answers 78392, the size the next test
  // allocates.
  EXPECT_EQ(ViReDllInit(nullptr, nullptr, 0x13FF, 0, 0, nullptr, nullptr), 78392u);
  EXPECT_EQ(ViReDllInit(nullptr, nullptr, 0x1200, 0, 0, nullptr, nullptr), 0u);
  EXPECT_EQ(shown, "Version Interface Incompatible");
}

TEST(Init, RefusesBadHandlesAndModes) {
  // GHND gives a movable, zero-filled block: its size is right, but nothing has set it up.
  const UniqueGlobal blank(GlobalAlloc(GHND, 78392));
  for (const int mode : {1, 2, 3, 99}) EXPECT_EQ(ViReDllInit(nullptr, nullptr, 0, mode, 0, nullptr, nullptr), 0u);
  for (const int mode : {2, 3, 7, 99}) EXPECT_EQ(ViReDllInit(nullptr, blank.Get(), 0, mode, 0, nullptr, nullptr), 0u);
  EXPECT_EQ(ProcessZuDevBuffer(nullptr, blank.Get(), blank.Get(), nullptr, nullptr), 0);
}

TEST(Instances, KeepTheirStateAndDoNotShareIt) {
  TestHost first;
  TestHost second;
  first.Run("x = 1\nDecimals(2)\n#DefineFunction F()\nReturn 7\n#EndFunction");
  // Here x is undefined and gives 0, and 0.5 keeps its default form. The first instance prints 1,
  // 7 and 0.50 from its own variable, function and Decimals setting.
  EXPECT_EQ(second.Transcript("Echo(IsDefined(x) : 0.5)\nF()"), "00.5\nerror 3052");
  EXPECT_EQ(first.Transcript("Echo(x : F() : 0.5)"), "170.50\n");
  // A lock count of zero shows that the calls released each lock they took on the block.
  EXPECT_EQ(GlobalFlags(first.engine->Engine()) & GMEM_LOCKCOUNT, 0u);
}

TEST(Instances, RecoverFromARunThatEndedInsideSomething) {
  TestHost host;
  EXPECT_EQ(host.Transcript("#DefineFunction F()"), "error 3723");
  EXPECT_EQ(host.Transcript("Echo(1)\nWhile 1\nExit"), "1\nerror 9000");
  // The run before ended inside a While. If that loop were still open, this Break would be
  // accepted.
  EXPECT_EQ(host.Transcript("Break"), "error 3355");
}

// A host function may run another script on the instance, but not set the instance up again or tear it down.
TEST(Instances, RunNestedScriptsFromAHostFunctionButRefuseTheirSetUp) {
  TestHost host;
  static TestHost* running;
  running = &host;
  static std::vector<uint32_t> answers;
  host.Define("inner", {.kind = ORN_KIND_FUNCTION, .counts = 0}, [](const HostCall& call) {
    Instance& engine = *running->engine;
    const HGLOBAL block = engine.Engine();
    for (const int mode : {ORN_INIT_CREATE, ORN_INIT_VARIABLES, ORN_INIT_HEAP, ORN_INIT_DESTROY}) {
      answers.push_back(ViReDllInit(engine.Window(), block, 0, mode, 0, "ORN", nullptr));
    }
    engine.Run("Drop(x)\ny = x + 1\nEcho('inner ' : IntControl(77, 70, 0, 0, 0))");
    return call.Answer({.integer = 7, .flags = ORN_INT});
  });
  // The nested run happens while the assignment to x is pending. It sets y to 2, so x still counts
  // as 1 after Drop(x). Then x becomes 7, the loop ends, and the outer script sees the nested y.
  EXPECT_EQ(host.Transcript("x = 1\nWhile x < 2\nx = Inner()\nEndWhile\nEcho(x : y)"), "inner 2\n72\n");
  EXPECT_EQ(answers, std::vector<uint32_t>(4, 0));
  // The static outlives the host, so it must not keep pointing at it.
  running = nullptr;
}

TEST(Variables, LieInTheHostsTableAndReuseFreedSlots) {
  TestHost host({.variables = 5});
  host.Run("a = 5\nb = 'text'\nc = 1.5");
  EXPECT_EQ(find_var(host.Bds(), "B", 0), 2);
  // The cell holds an offset into the heap, not an address, so the base is added.
  EXPECT_STREQ(host.engine->HeapBase() + host.Variable("b")->cell.text, "text");
  EXPECT_EQ(host.Transcript("d = 1"), "error 3097");
  EXPECT_EQ(host.Transcript("Drop(a)\nd = 1"), "");
  // The new variable takes slot 1, just below b, which stayed in slot 2.
  EXPECT_EQ(find_var(host.Bds(), "d", 0), 1);
  EXPECT_EQ(find_var(host.Bds(), "a", 0), ORN_NO_SLOT);
}

TEST(Variables, KeepThirtyCharactersOfALongNameAndAddTheRestOntoThem) {
  TestHost host;
  // The name has 35 characters. The last five are added to those at indexes 5 to 9: '0' (48) plus
  // '1' (49) is 97, 'a'. Hence the script's spelling with five letters a, which also shows that
  // case is ignored.
  const std::string given = "X" + std::string(29, '0') + "11111";
  EXPECT_EQ(host.engine->Service(ORN_SERVICE_SET_VARIABLE, given.c_str(), "kept"), 1);
  EXPECT_EQ(host.Transcript("Echo(x0000aaaaa" + std::string(20, '0') + ")"), "kept\n");
}

TEST(Heap, SplitsMergesAndGrows) {
  TestHost host;
  BDS* bds = host.Bds();
  const uint64_t committed = host.engine->Heap().committedBytes;
  // Blocks are handed out from the top of the heap downwards. A request is rounded up to a
  // multiple of four and takes 24 bytes more: 28 gives 52, and 29 becomes 32 and gives 56.
  const uint64_t blocks[] = {VMalloc(bds, 10), VMalloc(bds, 28), VMalloc(bds, 29)};
  EXPECT_EQ(blocks[0], committed - 64);
  EXPECT_EQ(blocks[0] - blocks[1], 52u);
  EXPECT_EQ(blocks[1] - blocks[2], 56u);
  // The middle block goes last, so freeing it has to join free space on both sides.
  for (const int index : {0, 2, 1}) VFree(bds, blocks[index]);
  uint64_t firstBlock[2];
  std::memcpy(firstBlock, host.engine->HeapBase() + 80, sizeof firstBlock);
  EXPECT_EQ(firstBlock[1], committed - 108);

  // The block is freed before the check, so the heap keeps its grown size.
  VFree(bds, VMalloc(bds, 1 << 20));
  EXPECT_GT(host.engine->Heap().committedBytes, committed + (1 << 20));
  // Adding 24 bytes to this size in 32 bits would wrap round to 8, so the request must be refused
  // and not served with a tiny block.
  EXPECT_EQ(VMalloc(bds, 0xFFFFFFF0), 0u);
}

TEST(Heap, ExhaustionIsAScriptError) {
  TestHost host({.heapReserved = 1 << 20});
  // The text doubles on each pass, so about twenty passes use up the reserved megabyte. Afterwards
  // s reads as 0 and the instance still runs scripts.
  EXPECT_EQ(host.Transcript("s = 'x'\nWhile 1\ns = s : s\nEndWhile"), "error 3096");
  EXPECT_EQ(host.Transcript("Echo(s)"), "0\n");
}

TEST(HostFunctions, ReportFailuresByStatus) {
  TestHost host;
  // The script's argument becomes the status of the answer, so each call below picks its own kind
  // of failure.
  host.Define("fail", {.kind = ORN_KIND_FUNCTION, .counts = 1}, [](const HostCall& call) {
    return call.Answer({.flags = ORN_STRING, .pointer = "234: broken"}, call.arguments[0].integer);
  });
  // The number before the colon becomes the last error, 234, and the whole text lands in element
  // 5.
  EXPECT_EQ(host.Transcript("ErrorMode(@OFF)\nFail(-1)\nEcho(LastError() : qxerrorarray[5])"), "234234: broken\n");
  EXPECT_EQ(host.Run("Fail(-2)").boxes.at(0).caption, "ORN Extender Error:  234: broken");
  EXPECT_EQ(host.Transcript("Fail(-4)"), "error 3210");
  EXPECT_EQ(host.Transcript("Fail(-6)"), "error 9012");
  EXPECT_EQ(host.Transcript("Fail(-5)\nEcho(1)\n:cancel\nEcho(qxerroradditionalinfo)"), "User pressed Cancel\n");
  // This setting passes over one cancel only: Echo(1) runs after the first, and the second ends
  // the run.
  EXPECT_EQ(host.Transcript("IntControl(72, 2, 0, 0, 0)\nFail(-5)\nEcho(1)\nFail(-5)\n:cancel\nReturn"),
            "1\nerror 9999");
  // A cancel handler function that lets Cancel go on is asked once, also in the middle of an assignment.
  EXPECT_EQ(host.Transcript("#DefineFunction H(e)\nEcho('h')\nReturn 3\n#EndFunction\nIntControl(72, 3, 0, 'H', 0)\n"
                            "v = Fail(-5)\nEcho(1)"),
            "h\nerror 9999");
}

TEST(HostFunctions, CanReadTheirOwnArgumentsAndMakeArrays) {
  TestHost host;
  host.Define("row", {.kind = ORN_KIND_FUNCTION, .counts = ORN_OWN_ARGUMENTS}, [](const HostCall& call) {
    BDS* bds = call.services->bds;
    resultants size{}, array{};
    // Reading a token, putting it back and reading it again must leave the script where it was, or
    // the expression '3' + 1 would not give the size 4.
    get_token(bds);
    EXPECT_EQ(putback(bds), -3);
    get_token(bds);
    ProcessSubExpression(bds, &size, 0, 0, nullptr);
    EXPECT_EQ(CreateMyArray(bds, &array, size.cell.integer, 9, 9, 9, 9, 0, 1), 1);
    return call.Answer({.flags = ORN_ARRAY, .pointer = array.cell.array});
  });
  EXPECT_EQ(host.Transcript("Echo(ArrInfo(Row('3' + 1), 6))"), "4\n");
}

TEST(HostFunctions, CanReadBareWords) {
  TestHost host;
  static std::string codes;
  host.Define("words", {.kind = ORN_KIND_FUNCTION, .counts = ORN_OWN_ARGUMENTS}, [](const HostCall& call) {
    for (int i = 0; i < 2; ++i) codes += std::to_string(get_string_token(call.services->bds)) + " ";
    get_token(call.services->bds);
    return call.Answer({.integer = 1, .flags = ORN_INT});
  });
  EXPECT_EQ(host.Transcript("Echo(Words( ab\t_c9 ))"), "1\n");
  EXPECT_EQ(host.Transcript("Echo(Words(ab ; a comment"), "error 3066");
  EXPECT_EQ(host.Transcript("Words(+)"), "error 3054");
  // Two codes come from each run: -1 for a word, 59 for the semicolon that starts the comment, and
  // 3054 twice because the plus sign is not consumed as a word.
  EXPECT_EQ(codes, "-1 -1 -1 59 3054 3054 ");
}

TEST(Notices, FollowLinesAndCalls) {
  WriteTestFile("inner.qxt", "x = 1 / param1");
  TestHost host;
  std::string seen;
  host.onNotice = [&](const HostCall& call) {
    if (call.request == ORN_NOTICE_CALL) seen += " call" + std::to_string(NumberIn(call.arguments[2]));
    if (call.request == ORN_NOTICE_FILE_CHANGE) seen += " file" + std::to_string(NumberIn(call.arguments[1]));
    if (call.request == ORN_NOTICE_PROGRESS) seen += TextIn(call.arguments[0]);
    // Stopping at this point ends the run before Echo(2), with the same error 9012 as status -6
    // above.
    return seen == "232" ? ORN_STATUS_STOP : ORN_STATUS_OK;
  };
  host.engine->Service(ORN_SERVICE_SET_NOTICES, nullptr, nullptr, ORN_NOTIFY_LINE);
  EXPECT_EQ(host.Transcript("#DefineFunction F()\nEcho(1)\n#EndFunction\nF()\nEcho(2)"), "1\nerror 9012");

  seen.clear();
  host.engine->Service(ORN_SERVICE_SET_NOTICES, nullptr, nullptr, ORN_NOTIFY_CALL | ORN_NOTIFY_FILE_CHANGE);
  host.Run("Call('inner.qxt', 1)\nCall('inner.qxt', 0)");
  // Both notices carry 1 on entry and 0 on a normal return. The second call divides by zero, so
  // they carry -1 instead.
  EXPECT_EQ(seen, " file1 call1 file0 call0 file1 call1 file-1 call-1");
}

TEST(Pump, RunsDuringABusyLoop) {
  TestHost host;
  static TestHost* running;
  running = &host;
  // The timer's callback runs only if the engine dispatches messages inside the empty loop.
  // Otherwise the script would never end.
  SetTimer(host.engine->Window(), 1, 100,
           [](HWND, UINT, UINT_PTR, DWORD) { running->engine->Service(ORN_SERVICE_STOP, nullptr, nullptr, 1); });
  EXPECT_EQ(host.Transcript("While 1\nEndWhile"), "error 194");
  // The timer goes first, because its callback follows the pointer cleared next.
  KillTimer(host.engine->Window(), 1);
  running = nullptr;
}

// Under Wine a look at the queue is a request to its server, which costs more than a print of the host. The engine
// looks after an extender's call, whose messages it handles before the next statement, and not after the host's:
// what a host function posts waits for the next pump, when the clock moves.
TEST(Pump, LooksAtTheQueueAfterAnExtenderButNotAfterTheHost) {
  static int looks;
  // The patch counts each look and reports an empty queue.
  const ImportPatch queue("GetQueueStatus", +[](UINT) -> DWORD { return ++looks, 0; });
  static bool handled;
  const WNDCLASSW windowClass{.lpfnWndProc =
                                  [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
                                    handled |= message == WM_APP;
                                    return DefWindowProcW(window, message, wParam, lParam);
                                  },
                              .hInstance = GetModuleHandleW(nullptr),
                              .lpszClassName = L"OrnPostedTo"};
  RegisterClassW(&windowClass);
  static HWND window;
  window = CreateWindowW(windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  TestHost host;
  host.Define("post", {.kind = ORN_KIND_FUNCTION, .counts = 0}, [](const HostCall& call) {
    PostMessageW(window, WM_APP, 0, 0);
    return call.Answer({.integer = 1, .flags = ORN_INT});
  });
  host.Define("handled", {.kind = ORN_KIND_FUNCTION, .counts = 0},
              [](const HostCall& call) { return call.Answer({.integer = handled, .flags = ORN_INT}); });

  // Clearing the count here leaves out looks made while the host was set up.
  looks = 0;
  // The loop ends only once the posted message has been dispatched, yet the engine must get there
  // without a single look.
  EXPECT_EQ(host.Transcript("post()\nWhile !handled()\nEndWhile\nEcho('handled')"), "handled\n");
  EXPECT_EQ(looks, 0);
  EXPECT_EQ(host.Transcript("AddExtender('extender_4.dll')\nFor i = 1 To 100\ncount4()\nNext"), "");
  // One look per extender call makes at least 100, and further looks are allowed.
  EXPECT_GE(looks, 100);
  DestroyWindow(window);
}

}  // namespace
