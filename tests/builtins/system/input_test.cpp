#include "orn/menus.h"
#include "support/driven_program.h"
#include "support/import_patch.h"

namespace {

class Input : public DrivenProgramTest {
 protected:
  Input() {
    host.Run("WinActivate(main)");
    ExpectSoon("WinGetActive()", "Fixture Main");
  }

  ~Input() override { EXPECT_EQ(KeysDown(), "") << "left down"; }

  static std::string KeysDown() {
    std::string keys;
    for (int key = 1; key < 256; ++key) keys += GetAsyncKeyState(key) < 0 ? Format("%02X ", key) : "";
    return keys;
  }
};

// Holds keys down as the user would.
class Fingers {
 public:
  Fingers(std::initializer_list<BYTE> keys) : keys_(keys) {
    for (const BYTE key : keys_) keybd_event(key, 0, 0, 0);
  }
  ~Fingers() {
    for (const BYTE key : keys_) keybd_event(key, 0, KEYEVENTF_KEYUP, 0);
  }

 private:
  std::vector<BYTE> keys_;
};

TEST_F(Input, KeysArriveExactlyAndInOrder) {
  const Case cases[] = {
      {"aB", "+41 -41 +10 +42 -42 -10"},
      {"^+a~", "+10 +11 +41 -41 -11 -10 +0D -0D"},
      {"!x", "+12 +58 -12 -58"},
      {"+{tab 2}{F5 0}", "+10 +09 -09 -10 +10 +09 -09 -10"},
      {"{NUMPAD~}{LEFT}", "+0De -0De +25e -25e"},
      {"{*LCONTROL}c{*RCONTROL 5}cc", "+11 +43 -43 -11 +11e +43 -43 -11e +43 -43"},
      {"a^", "+41 -41"},
  };
  for (const char* route : {"0", "1"}) {
    host.Run(Format("IntControl(88, %s, 0, 0, 0)", route));
    for (const auto& [keys, expected] : cases) {
      EXPECT_EQ(Eval("SendKey('" + keys + "')"), "0");
      ExpectLogged(L"keys.log", expected);
    }
  }
  for (const std::string malformed : {"{", "{}", "^{nothing}b", "{*SHIFT}b", "{TAB b"}) {
    EXPECT_EQ(Eval("SendKey('a" + malformed + "')"), "-1") << malformed;
    ExpectLogged(L"keys.log", "+41 -41");
  }
  EXPECT_EQ(Eval("SendKey(StrFill('^', 1000000) : 'a')"), "0");
  ExpectLogged(L"keys.log", "+11 +41 -41 -11");
}

TEST_F(Input, TextIsTypedAsWrittenWhateverCapsLockSays) {
  host.Run("WinActivate('Fixture Popup')\nKeyToggleSet(@CAPSLOCK, 1)");
  ExpectSoon("KeyToggleSet(@CAPSLOCK, 1)", "1");
  EXPECT_EQ(Eval("SendKeysTo(main, 'Hi, {{}{}}{~}{!}{+}{^}{ }{z 3}\xE9.')"), "0");
  ExpectLogged(L"text.log", "Hi, {}~!+^ zzz<E9>.");
  EXPECT_EQ(Eval("SendKeysChild(main, 'Greyed', 'x{')"), "-1");
  ExpectLogged(L"text.log", "x");
  ExpectSoon("KeyToggleGet(@CAPSLOCK)", "1");
  EXPECT_EQ(Eval("KeyToggleSet(@CAPSLOCK, 0)"), "1");
  ExpectSoon("KeyToggleGet(@CAPSLOCK)", "0");
}

TEST_F(Input, NothingStaysDownAfterAnErrorOrTheExitRequest) {
  EXPECT_EQ(Eval("MousePlay('1 1', 'no such window', '', @CTRL | @SHIFT | @MPLAYLBUTTON, 0)"), "error 1442");
  ExpectLogged(L"keys.log", "+11 +10 -10 -11");

  StopWhen([] { return GetAsyncKeyState(VK_CONTROL) < 0; });
  host.Run("SendKey('^!{a 1000000000}b')");
  ExpectLogged(L"keys.log", "+11 +12 +41 -12 -41 -11");

  host.Run("MouseMove(200, 200, main, '')");
  StopWhen([] { return GetAsyncKeyState(VK_LBUTTON) < 0; });
  host.Run("MousePlay('210 210', main, '', @SHIFT | @MPLAYLBUTTON | @MPLAYRCLK, 1000)");
  ExpectLogged(L"mouse.log", "201:5 202:4");
}

TEST_F(Input, BlockingIsLiftedForAltAndAtTheEnd) {
  static std::string calls;
  const ImportPatch block("BlockInput", +[](BOOL on) { return calls += on ? '1' : '0', TRUE; });
  TestHost().Run("IgnoreInput(1)\nSendKey('a!b')\nx = 1 / 0");
  EXPECT_TRUE(calls.starts_with("101") && calls.ends_with('0')) << calls;
}

TEST_F(Input, HotKeysNeedExactlyTheirModifiers) {
  {
    const Fingers held{VK_CONTROL, VK_SHIFT, VK_F5};
    ExpectValues({
        {"WaitForKeyEx('{F5}' : @tab : '^{F5}', 0.05)", "0"},
        {"WaitForKeyEx('^{F5}' : @tab : @tab : '+^{f5}', -1) : WaitForKeyEx('', 0)", "30"},
        {"IsKeyDown(0) : IsKeyDown(@CTRL) : IsKeyDown(@SHIFT) : IsKeyDown(3)", "1111"},
    });
  }
  const Fingers held{'N', VK_OEM_COMMA};
  ExpectValues({{"WaitForKey('a', '{nothing}', '', '^', '') : WaitForKeyEx('<', 5) : IsKeyDown(3)", "210"}});
}

TEST_F(Input, MenuHotKeysPostTheirCommands) {
  const MenuHotkeyTable table{.count = 3, .entries = {{0x1074, 1}, {0x5074, 2}, {0x4041, 3}, {0x4042, 4}}};
  const auto check = [&](UINT message, WPARAM key) {
    return HotKeyCheck(host.engine->Engine(), mainWindow, message, key, &table);
  };
  EXPECT_EQ(check(WM_KEYDOWN, VK_F5), 1);
  EXPECT_EQ(check(WM_CHAR, 'a'), 0);
  const Fingers held{VK_CONTROL};
  EXPECT_EQ(check(WM_KEYDOWN, VK_F5) + check(WM_CHAR, 1), 2);
  EXPECT_EQ(check(WM_KEYDOWN, VK_CONTROL) + check(WM_CHAR, 2), 0);
  ExpectLogged(L"commands.log", "command:1 command:2 command:3");
}

TEST_F(Input, TheMouseIsMovedAndAsked) {
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  ExpectValues({
      {"MouseMove(500, 500, '', '') : MouseInfo(2) : MouseCoords('', '')", "1500 500500 500"},
      {"MousePlay('250|500', main, '', 0, 0.2) : MouseInfo(3)", Format("1%d %d", 100 + width / 4, 100 + height / 2)},
      {"MouseMove(0, 0, main, 'Label') : MouseCoords(main, 'Label') : MouseInfo(10) : MouseInfo(1)",
       "10 0LabelFixture Main"},
      {"MouseInfo(5)", Format("%d %d", MulDiv(10, 1000, width), MulDiv(50, 1000, height))},
      {"MouseInfo(7) == MouseCoords(main, '') && MouseInfo(9) == WinIdGet(main)", "1"},
      {"MouseMove(5, 5, main, '~Press') : MouseInfo(0) : MouseInfo(4) : MouseInfo(8)", "1 &Press me 00"},
  });
}

TEST_F(Input, ClicksArrive) {
  const Case cases[] = {
      {"MouseMove(200, 200, main, '')\nMouseClick(@RCLICK, @CTRL | @SHIFT)", "204:E 205:C"},
      {"MouseClick(@LDBLCLICK, @CTRL)", "201:9 202:0 203:9 202:0"},
      {"MousePlay('', '', '', @MPLAYMDBLCK, 0)", "207:10 208:0 207:10 208:0"},
      {"MousePlay('220 220', main, '', @MPLAYLBUTTON | @MPLAYRCLK, 0.1)", "201:1 202:0 201:1 204:3 202:2 205:0"},
      {"MouseMove(150, 15, main, '')\nMouseClick(@LDBLCLICK, 0)", "A1:2 202:0 A3:2 202:0"},
  };
  for (const auto& [script, expected] : cases) {
    EXPECT_EQ(host.Transcript(script), "");
    ExpectLogged(L"mouse.log", expected);
  }
  ExpectValues({{"MouseClickBtn(main, '', 'press ME')", "1"}, {"MouseClickBtn(main, '', 'Grandchild')", "error 1444"}});
  ExpectLogged(L"commands.log", "command:7");
}

TEST_F(Input, ClicksOfThePrimaryButtonFollowASwap) {
  const ImportPatch swapped(
      "GetSystemMetrics", +[](int index) { return index == SM_SWAPBUTTON ? 1 : GetSystemMetrics(index); });
  EXPECT_EQ(host.Transcript("MouseMove(200, 200, main, '')\nMousePlay('', '', '', @MPLAYLCLK | @MPLAYRDBLCK, 0)"), "");
  ExpectLogged(L"mouse.log", "204:2 201:3 202:2 201:3 202:2 205:0");
}

}  // namespace
