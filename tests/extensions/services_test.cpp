// What hosts and extenders can ask of the engine, and extenders that misbehave while they are loaded.
#include <gtest/gtest.h>

#include <cstring>

#include "base/owners.h"
#include "support/test_host.h"

namespace {

constexpr int kSize = sizeof(ExtenderValue);
constexpr int kFirstBuffer = 987659;

class Services : public testing::Test {
 protected:
  // Runs the script, in which Probe(value) does the work.
  std::string Run(std::string_view script, const std::function<void(const ExtenderServices&, ExtenderValue&)>& work) {
    host.Define("probe", {.kind = ORN_KIND_FUNCTION, .argumentTypes = ORN_ARG_ANY, .counts = ORN_COUNTS(0, 1)},
                [work](const HostCall& call) { return work(*call.services, call.arguments[0]), 0; });
    return host.Transcript(script);
  }

  int64_t Ask(int code, const void* text1 = nullptr, const void* text2 = nullptr, int64_t number = 0,
              const void* pointer = nullptr) {
    return host.engine->Service(code, text1, text2, number, reinterpret_cast<intptr_t>(pointer));
  }
  static const void* Slot(intptr_t number) { return reinterpret_cast<const void*>(number); }

  TestHost host;
  char text[64] = "";
};

TEST_F(Services, ReadWriteAndDeleteVariables) {
  const auto work = [](const ExtenderServices& s, ExtenderValue& pointer) {
    const auto access = [&](const char* name, ExtenderValue value, int request) {
      return s.varAccess(s.engine, name, &value, kSize, request);
    };
    ExtenderValue got{};
    EXPECT_EQ(s.varAccessW(s.engine, L"Name", &got, kSize, ORN_ACCESS_GET_WIDE), 0);
    EXPECT_STREQ(static_cast<const wchar_t*>(got.pointer), L"Ada");
    EXPECT_EQ(access("copy", got, ORN_ACCESS_SET), 16);
    EXPECT_EQ(access(static_cast<const char*>(pointer.pointer), {.real = 1.5, .flags = ORN_FLOAT}, ORN_ACCESS_SET), 0);
    EXPECT_EQ(access("fresh", {.flags = ORN_STRING, .pointer = "new"}, ORN_ACCESS_SET), 0);
    EXPECT_EQ(access("gone", {}, ORN_ACCESS_DELETE), 0);
    EXPECT_EQ(access("object", {.flags = ORN_COMOBJ}, ORN_ACCESS_SET), 10);
    EXPECT_EQ(access("", {}, ORN_ACCESS_GET), 2);
    EXPECT_EQ(access("name", {}, 6), 12);
    EXPECT_EQ(access(("#VAR$PTR#" + std::string(40, 'x')).c_str(), {}, ORN_ACCESS_GET), 13);
    EXPECT_EQ(s.varAccess(nullptr, "name", &got, kSize, ORN_ACCESS_GET), 5);

    // An array stored over itself and into another variable has two holders.
    s.varAccess(s.engine, "list", &got, kSize, ORN_ACCESS_GET);
    access("list", got, ORN_ACCESS_SET);
    access("other", got, ORN_ACCESS_SET);
  };
  EXPECT_EQ(Run("name = 'Ada'\ngone = 1\nlist = Arrayize('a,b', ',')\nProbe(&target)\nDrop(list)\n"
                "Echo(VarType(name) : ' ' : target : fresh : IsDefined(gone) : IsDefined(object) : other[1])",
                work),
            "130 1.5new00b\n");
}

TEST_F(Services, MakeAndFillArrays) {
  const auto work = [](const ExtenderServices& s, ExtenderValue&) {
    ExtenderValue array{}, dropped{}, word{.flags = ORN_STRING, .pointer = "x"}, seven{.integer = 7, .flags = ORN_INT};
    int sizes[5] = {2, 3}, gap[5] = {2, 0, 2};
    EXPECT_EQ(s.arrayInfo(s.engine, &array, kSize, gap, sizeof gap, ORN_ARRAY_CREATE), 9);
    EXPECT_EQ(s.arrayInfo(s.engine, &array, kSize, sizes, 19, ORN_ARRAY_CREATE), 7);
    ASSERT_EQ(s.arrayInfo(s.engine, &array, kSize, sizes, sizeof sizes, ORN_ARRAY_CREATE), 0);
    EXPECT_EQ(s.arrayInfo(s.engine, &array, kSize, &word, kSize, ORN_ARRAY_FILL), 0);
    EXPECT_EQ(s.arrayElement(s.engine, &array, 0, 4, 0, 0, 0, &seven, kSize, ORN_ACCESS_SET), 0);
    EXPECT_EQ(s.arrayElement(s.engine, &array, 0, 0, 0, 0, 0, &array, kSize, ORN_ACCESS_SET), 13);
    EXPECT_EQ(s.arrayElement(s.engine, &seven, 0, 0, 0, 0, 0, &word, kSize, ORN_ACCESS_GET), 3);
    s.varAccess(s.engine, "made", &array, kSize, ORN_ACCESS_SET);
    EXPECT_EQ(s.arrayInfo(s.engine, &array, kSize, nullptr, 0, ORN_ARRAY_FREE), 0);
    s.arrayInfo(s.engine, &dropped, kSize, sizes, sizeof sizes, ORN_ARRAY_CREATE);
    s.arrayInfo(s.engine, &dropped, kSize, nullptr, 0, ORN_ARRAY_FREE);
    EXPECT_EQ(dropped.flags, 0u);
  };
  EXPECT_EQ(Run("Probe()\nEcho(made[1, 1] : made[1, 2] : VarType(made[0, 0]))", work), "7x0\n");
}

TEST_F(Services, KeepBuffersWithinTheirBounds) {
  Run("Probe()", [](const ExtenderServices& s, ExtenderValue&) {
    const struct {
      int request;
      int64_t bytes, result;
    } steps[] = {{ORN_BUFFER_SIZE, 0, -2},
                 {ORN_BUFFER_ALLOCATE, -1, -6},
                 {ORN_BUFFER_ALLOCATE, (1LL << 32) + 8, -6},
                 {ORN_BUFFER_ALLOCATE, 8, kFirstBuffer},
                 {ORN_BUFFER_SET_END, 8, 0},
                 {ORN_BUFFER_SET_END, 9, -7},
                 {ORN_BUFFER_SET_END, -1, -7},
                 {ORN_BUFFER_END, 0, 8},
                 {7, 0, -8},
                 {ORN_BUFFER_FREE, 0, 0},
                 {ORN_BUFFER_ADDRESS, 0, -2}};
    for (const auto& step : steps) {
      EXPECT_EQ(s.binaryBuffer(s.engine, kFirstBuffer, step.bytes, step.request), step.result) << &step - steps;
    }
  });

  host.Run("b = BinaryAlloc(8)");
  EXPECT_EQ(Ask(ORN_SERVICE_SET_VARIABLE, "b", "abc", 0, Slot(3)), 1);
  EXPECT_EQ(Ask(ORN_SERVICE_POKE_BUFFER, "b", nullptr, 'd', Slot(3)), 4);
  EXPECT_EQ(Ask(ORN_SERVICE_POKE_BUFFER, "", Slot(kFirstBuffer), -1, Slot(9)), 4);
  EXPECT_EQ(Ask(ORN_SERVICE_BUFFER_INFO, "b", nullptr, 2), 8);
  EXPECT_EQ(host.Transcript("Echo(BinaryPeekStr(b, 0, 8))"), "abcd\n");
}

TEST_F(Services, ShowAndChangeValuesAsText) {
  host.Run("a = ArrDimension(2)\nv = ObjectType('I2', 12)");
  EXPECT_EQ(Ask(ORN_SERVICE_SET_ELEMENT, "a", "1", 0, "hello"), 6);
  EXPECT_EQ(Ask(ORN_SERVICE_SET_ELEMENT, "v", "", 0, "hello"), 0);
  EXPECT_EQ(Ask(ORN_SERVICE_GET_ELEMENT, "a", "1", 3, text), 6);
  EXPECT_STREQ(text, "he");
  Ask(ORN_SERVICE_GET_ELEMENT, "a", "0", sizeof text, text);
  EXPECT_STREQ(text, "---");
  EXPECT_EQ(Ask(ORN_SERVICE_GET_VARIABLE, "a[1]", text, sizeof text), 1);
  EXPECT_STREQ(text, "hello");
  EXPECT_EQ(Ask(ORN_SERVICE_VARIANT_INFO, "v", text, 1, Slot(sizeof text)), 0);
  EXPECT_STREQ(text, "12");
  Ask(ORN_SERVICE_VARIANT_INFO, "v", text, 2, Slot(sizeof text));
  EXPECT_STREQ(text, "I2");
  EXPECT_EQ(Ask(ORN_SERVICE_VARIANT_INFO, "a", text, 1, Slot(sizeof text)), 3);
  EXPECT_EQ(Ask(ORN_SERVICE_VARIABLE_TABLE, nullptr, nullptr, 2, Slot(1)), intptr_t(host.Variable("a")));
  EXPECT_EQ(Ask(ORN_SERVICE_VARIABLE_TABLE, nullptr, nullptr, 2, Slot(60000)), 0);
}

TEST_F(Services, ReachMenusWindowsAndFiles) {
  const UniqueMenu menu(CreateMenu());
  AppendMenuA(menu.Get(), MF_STRING, 77, "&Open...");
  EXPECT_EQ(Ask(ORN_SERVICE_FIND_MENU_ITEM, "open", nullptr, 0, menu.Get()), 77);

  host.Run("file = FileOpen('a.txt', 'WRITE')\nIntControl(46, 0, 0, 0, 0)");
  const int file = host.Variable("file")->cell.integer;
  EXPECT_EQ(Ask(ORN_SERVICE_CHECK_FILE, nullptr, nullptr, file), file);
  EXPECT_EQ(Ask(ORN_SERVICE_CHECK_FILE, nullptr, nullptr, file + 4), 0);
  EXPECT_EQ(Ask(ORN_SERVICE_ACTIVATE_WINDOW, ""), 1);
  EXPECT_EQ(Ask(ORN_SERVICE_ACTIVATE_WINDOW, "no such window"), 0);
  EXPECT_EQ(Ask(ORN_SERVICE_RUN_DATA_FILE, "icon_program", nullptr, SW_HIDE, Slot(1)), 1);
  EXPECT_EQ(Ask(ORN_SERVICE_RUN_DATA_FILE, "a.unknown"), 0);

  HANDLE token;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  EXPECT_EQ(Ask(ORN_SERVICE_SET_RUN_AS_TOKEN, nullptr, nullptr, 0, token), 0);
  EXPECT_EQ(Run("Probe()", [&](const ExtenderServices& s, ExtenderValue&) { EXPECT_EQ(s.runAsToken, token); }), "");
  EXPECT_EQ(Ask(ORN_SERVICE_SET_RUN_AS_TOKEN), reinterpret_cast<intptr_t>(token));
}

TEST_F(Services, SteerTheInstance) {
  EXPECT_EQ(Ask(ORN_SERVICE_ENABLE_BUILTINS, "abs,,strlen", ","), 1);
  EXPECT_EQ(host.Transcript("Abs(1)"), "error 3472");
  EXPECT_EQ(Ask(ORN_SERVICE_ENABLE_BUILTINS, "strlen,abs", ",", 1), 0);
  EXPECT_EQ(host.Transcript("Echo(StrLen('a'))\nAbs(1)"), "1\nerror 3472");
  EXPECT_EQ(Ask(ORN_SERVICE_LAST_LOGGED_BOX, text, nullptr, sizeof text), 1);
  EXPECT_TRUE(std::string(text).starts_with("Abs(1)"));

  EXPECT_EQ(Ask(ORN_SERVICE_CLAIM, nullptr, nullptr, 1, text), 1);
  EXPECT_EQ(Ask(ORN_SERVICE_CLAIM, nullptr, nullptr, 1, this), 0);
  EXPECT_EQ(Ask(ORN_SERVICE_CLAIM, nullptr, nullptr, 0, this), 0);
  EXPECT_EQ(Ask(ORN_SERVICE_CLAIM, nullptr, nullptr, 0, text), 1);
  EXPECT_EQ(Ask(54), 0);

  Ask(ORN_SERVICE_PLACE_WINDOW, "250,250,750,750", nullptr, Ask(ORN_SERVICE_HOST_WINDOW));
  EXPECT_EQ(host.Transcript("Echo(WinPosition(''))"), "250,250,750,750\n");

  const auto cancel = [this](const ExtenderServices&, ExtenderValue&) {
    const UniqueGlobal stack(reinterpret_cast<HGLOBAL>(Ask(ORN_SERVICE_CALL_STACK)));
    EXPECT_TRUE(stack && strstr(LockedBlock<char>(stack.Get()).Get(), "While 1"));
    Ask(ORN_SERVICE_SET_ERROR, nullptr, nullptr, 9999);
  };
  EXPECT_EQ(Run("While 1\nProbe()\nBreak\nEndWhile\nExit\n:Cancel\nEcho('cancelled')", cancel), "cancelled\n");
}

TEST_F(Services, ShareSettingsWithIntControl) {
  // Each setter answers the value before; a number out of its range changes nothing.
  const struct {
    int code;
    int64_t number, result;
  } steps[] = {{ORN_SERVICE_SET_DIALOG_HOOK, 1, 0},
               {ORN_SERVICE_SET_DIALOG_HOOK, 0, 1},
               {ORN_SERVICE_SET_SHOW_HIDDEN, 1, 0},
               {ORN_SERVICE_SET_SHOW_HIDDEN, 2, 1},
               {ORN_SERVICE_SET_WEB_HELP, 0, 1},
               {ORN_SERVICE_SET_WEB_HELP, -1, 0},
               {ORN_SERVICE_PING, 0, 1},
               {ORN_SERVICE_SET_RUN_AS_TOKEN, 0, 0},
               {ORN_SERVICE_EXIT_REQUESTED, 0, 0}};
  for (const auto& step : steps) EXPECT_EQ(Ask(step.code, nullptr, nullptr, step.number), step.result) << &step - steps;

  EXPECT_EQ(host.Transcript("Echo(IntControl(5, 0, 0, 0, 0))\nIntControl(29, ',', 0, 0, 0)\n"
                            "IntControl(12, 6, 'kept for the host', 0, 0)"),
            "1\n");
  EXPECT_EQ(Ask(ORN_SERVICE_SET_SHOW_HIDDEN), 0);
  EXPECT_EQ(Ask(ORN_SERVICE_FILE_DELIMITER), ',');
  EXPECT_EQ(Ask(ORN_SERVICE_RUN_CONTROL_BITS), 6);
  EXPECT_EQ(Ask(ORN_SERVICE_KEPT_TEXT, text, nullptr, 5), 1);
  EXPECT_STREQ(text, "kept");

  Ask(ORN_SERVICE_STOP);
  EXPECT_EQ(Ask(ORN_SERVICE_EXIT_REQUESTED), 1);
}

TEST_F(Services, ReachTheRunningLineAndItsErrorText) {
  std::vector<int64_t> offsets;
  const auto work = [&](const ExtenderServices&, ExtenderValue&) {
    offsets.push_back(Ask(ORN_SERVICE_LINE_OFFSET));
    if (offsets.size() == 2) Ask(ORN_SERVICE_ADD_ERROR_INFO, "told by the host");
  };
  EXPECT_EQ(Run("IntControl(73, 1, 0, 0, 0)\nProbe()\nx = 1\nProbe() + 1 / 0\nExit\n"
                ":qxerrorhandler\nEcho(qxerroradditionalinfo)",
                work),
            "told by the host\n");
  ASSERT_EQ(offsets.size(), 2u);
  EXPECT_EQ(offsets[1] - offsets[0], std::ssize(std::string_view("Probe()\nx = 1\n")));
}

TEST(ErrorInfo, IsShownWithItsOwnErrorOnly) {
  struct Case {
    const char* before;  // a run first
    const char* script;
    const char* shown;  // the additional text of the last box
  };
  const Case cases[] = {
      {"", "Tell() + 1 / 0", "told by the host"},
      // A handler that passes the error on, or fails with an error of its own, gives the text back.
      {"", "#DefineFunction Pass(e)\nReturn 2\n#EndFunction\nIntControl(73, 3, 0, 'Pass', 0)\nTell() + 1 / 0",
       "told by the host"},
      {"", "#DefineFunction Broken(e)\nReturn unknown\n#EndFunction\nIntControl(73, 3, 0, 'Broken', 0)\nTell() + 1 / 0",
       "told by the host"},
      // What no error took is dropped at the start of the next run, on request, and with an error that Execute drops.
      {"Tell()", "1 / 0", ""},
      {"", "Tell()\nIntControl(73, 0, 1, 0, 0)\n1 / 0", ""},
      {"", "IntControl(87, 2, 0, 0, 0)\nExecute Tell() + 1 / 0\n1 / 0", ""},
  };
  for (const auto& [before, script, shown] : cases) {
    TestHost host;
    host.Define("tell", {.kind = ORN_KIND_FUNCTION, .counts = ORN_COUNTS(0, 0)}, [&host](const HostCall&) {
      host.engine->Service(ORN_SERVICE_ADD_ERROR_INFO, "told by the host");
      return ORN_STATUS_OK;
    });
    host.Run(before);
    const RunResult result = host.Run(script);
    ASSERT_FALSE(result.boxes.empty()) << script;
    EXPECT_EQ(result.boxes.back().info, shown) << script;
  }
}

TEST_F(Services, CopyIntoBuffersAndScrambleTexts) {
  host.Run("b = BinaryAlloc(8)");
  EXPECT_EQ(Ask(ORN_SERVICE_FILL_BUFFER, "xyz", Slot(3), 0, Slot(kFirstBuffer)), 1);
  EXPECT_EQ(host.Transcript("Echo(BinaryPeekStr(b, 0, 8) : BinaryEodGet(b))"), "xyz3\n");

  char plain[] = "plain text", scrambled[] = "plain text";
  EXPECT_EQ(Ask(ORN_SERVICE_SCRAMBLE, scrambled), 1);
  // A scrambled byte may be 0, but the terminator stays where it was.
  EXPECT_NE(std::memcmp(scrambled, plain, sizeof plain - 1), 0);
  EXPECT_EQ(scrambled[sizeof plain - 1], '\0');

  HWND window = reinterpret_cast<HWND>(Ask(ORN_SERVICE_HOST_WINDOW));
  Ask(ORN_SERVICE_PLACE_WINDOW, "250,500,750,1000", nullptr, reinterpret_cast<intptr_t>(window));
  EXPECT_EQ(Ask(ORN_SERVICE_SAVE_WINDOW_PLACE, "Spot", nullptr, reinterpret_cast<intptr_t>(window)), 1);
  char saved[32] = "";
  DWORD size = sizeof saved;
  EXPECT_EQ(RegGetValueA(HKEY_LOCAL_MACHINE, R"(Software\Quorvane\Settings\ZURUDEVE\MAIN)", "Spot", RRF_RT_REG_SZ,
                         nullptr, saved, &size),
            ERROR_SUCCESS);
  EXPECT_STREQ(saved, "250,500,750,1000");
}

TEST(HeapServices, StoreATextThatTheCallerOwns) {
  std::string leaks;
  const auto report = std::exchange(TestHost::onLeak, [&leaks](const std::string& what) { leaks += what; });
  {
    TestHost host;
    const auto ask = [&host](int code, const char* text, intptr_t pointer) {
      return host.engine->Service(code, text, nullptr, 0, pointer);
    };
    const int64_t offset = ask(ORN_SERVICE_HEAP_STORE, "kept", 0);
    ASSERT_NE(offset, 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(ask(ORN_SERVICE_HEAP_ADDRESS, nullptr, offset)), "kept");
    EXPECT_EQ(ask(ORN_SERVICE_HEAP_ADDRESS, nullptr, 0), 0);
  }
  TestHost::onLeak = report;
  EXPECT_EQ(leaks, R"(leaked texts: "kept")");
}

TEST(Callbacks, AreServedBetweenRunsAndAfterAnError) {
  TestHost host;
  host.Run(
      "#DefineSubroutine Share(n)\nlast = n\nReturn 12 / n\n#EndSubroutine\n"
      "DllCall(DllLoad('native_library'), void:'Keep', callback:DllCallbackCreate('Share', 'long', 'lpstr'))");
  const auto call = FindExport<int(const char*)>(GetModuleHandleA("native_library"), "CallKept");
  EXPECT_EQ(call("0"), 0);
  EXPECT_EQ(call("4"), 3);
  EXPECT_EQ(host.Transcript("Echo(last)"), "4\n");
}

RunResult LoadWithFault(TestHost& host, const char* fault, const std::string& level) {
  SetEnvironmentVariableA("EXTENDER_FAULT", fault);
  const Finally mend([] { SetEnvironmentVariableA("EXTENDER_FAULT", nullptr); });
  return host.Run("Echo(AddExtender('extender_" + level + ".dll'))");
}

TEST(Extenders, AreHeldToTheRulesWhileLoading) {
  TestHost host;
  for (const char* level : {"2", "100005"}) {
    const RunResult refused = LoadWithFault(host, "refuse", level);
    ASSERT_EQ(refused.error, 1399);
    EXPECT_EQ(refused.boxes[0].text, "not today");
  }
  EXPECT_EQ(GetModuleHandleA("extender_2.dll"), nullptr);
  EXPECT_EQ(LoadWithFault(host, "number", "3").error, 1399);
  EXPECT_EQ(LoadWithFault(host, "endless", "4").output, "1\n");
  EXPECT_EQ(host.Transcript("Echo(IntControl(77, 50, 0, 0, 0) : Count4() : AddExtender('extender_4.dll'))\n"
                            "AddExtender('extender_5.dll')"),
            "50111\nerror 1396");
}

TEST(Extenders, AreClosedAndUnloadedAtTeardown) {
  for (const std::string level : {"1", "5"}) {
    TestHost().Run("AddExtender('extender_" + level + ".dll')\nCount" + level + "()");
    char closed[20] = "";
    GetEnvironmentVariableA("EXTENDER_CLOSED", closed, sizeof closed);
    EXPECT_EQ(closed, level + " after 1");
    EXPECT_EQ(GetModuleHandleA(("extender_" + level + ".dll").c_str()), nullptr);
  }
}

}  // namespace
