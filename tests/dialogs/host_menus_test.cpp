// A host that builds its menus from a menu file.
#include <gtest/gtest.h>

#include "base/file_io.h"
#include "base/utf16_bytes.h"
#include "orn/encoded_script.h"
#include "orn/menus.h"
#include "support/sandbox.h"
#include "support/test_host.h"

namespace {

constexpr int kFirst = 500;
constexpr char kMenuFile[] =
    "' initial code\r\n"
    "    greeting = 'hello'\r\n"
    "&File ; Work with files\r\n"
    " &Open\\^k ; Open one\r\n"
    "    Echo(greeting : param0)\r\n"
    "' a comment\r\n"
    " @Secret\\{F5}\r\n"
    "\tEcho('secret')\r\n"
    " _Mo&re\r\n"
    "  Plus\\!+{NUMPAD+};^\r\n"
    "; the next line\r\n"
    "    Echo('plus')\r\n"
    "#include \"more.mnu\"\r\n"
    "&Quit\\^5\r\n";

bool Holds(const std::string& text, const char* part) { return text.find(part) != text.npos; }

std::string Describe(HMENU menu) {
  std::string text;
  for (int position = 0; position < GetMenuItemCount(menu); ++position) {
    char caption[100] = {};
    GetMenuStringA(menu, position, caption, sizeof caption, MF_BYPOSITION);
    const HMENU popup = GetSubMenu(menu, position);
    text += caption + (popup ? "(" + Describe(popup) + ")" : "=" + std::to_string(GetMenuItemID(menu, position)) + ";");
  }
  return text;
}

class HostMenus : public testing::Test {
 protected:
  HostMenus() { WriteTestFile("more.mnu", "A title that is far too long for a menu\\^L ; kept\n    Echo('long')"); }

  std::string Load(std::string_view text, int lastId = 599, intptr_t mode = ORN_MENU_NEW_BAR) {
    WriteTestFile("main.mnu", text);
    menu.Reset(LoadStandardMenu(Engine(), Window(), kFirst, lastId, &record, "Host", &hotkeys, mode));
    return Describe(menu.Get());
  }
  intptr_t Fetch(int id, bool initial = false) {
    return ParseStandardMenu(Engine(), Window(), id, initial, kFirst, 0, &record, "Host");
  }
  std::string Fire(int id, bool initial = false) {
    const UniqueGlobal block(reinterpret_cast<HGLOBAL>(Fetch(id, initial)));
    return block ? host.Transcript(LockedBlock<char>(block.Get()).Get()) : "no code";
  }
  std::string Status(UINT item, UINT flags = 0, HMENU pointed = nullptr) {
    char text[100];
    const int kind = MenuSelectProcessing(Engine(), Window(), MAKELONG(item, flags), pointed ? pointed : menu.Get(),
                                          kFirst, record.lastId, text, sizeof text, &record, !pointed);
    return std::to_string(kind) + text;
  }
  std::string Boxes() {
    std::string shown;
    for (const auto& box : host.Run(";").boxes) shown += box.caption + ": " + box.text + "\n";
    return shown;
  }
  HGLOBAL Engine() const { return host.engine->Engine(); }
  HWND Window() const { return host.engine->Window(); }

  ScratchFolder folder;
  TestHost host;
  MenuFileRecord record{.path = "main.mnu"};
  MenuHotkeyTable hotkeys{};
  UniqueMenu menu;
};

TEST_F(HostMenus, ItemsAndHotKeysRunTheirCode) {
  EXPECT_EQ(Load(kMenuFile),
            "&File(&Open\tCtrl+k=500;=0;Mo&re(Plus\tAlt+Shift+{NUMPAD+}=502;))"
            "A title that is far too long for a men=503;&QuitCtrl+5=504;");
  EXPECT_EQ(record.lastId, 504);
  std::vector<int> keys;
  for (const MenuHotkey hotkey : std::span(hotkeys.entries, hotkeys.count)) keys.push_back(hotkey.key);
  EXPECT_EQ(keys, (std::vector<int>{0x4000 | 'K', 0x1000 | VK_F5, 0xB000 | VK_ADD, 0x5000 | '5'}));

  EXPECT_EQ(Fire(0, true), "");
  EXPECT_EQ(Fire(500), "hello0\n");
  EXPECT_EQ(Fire(503), "long\n");
  EXPECT_EQ(Fire(504) + Fire(505) + Fire(499), "no codeno codeno code");

  static int command;
  const WNDPROC hostProcedure = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) command = LOWORD(wParam);
    return DefWindowProcW(window, message, wParam, lParam);
  };
  SetWindowLongPtrW(Window(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(hostProcedure));
  ASSERT_EQ(HotKeyCheck(Engine(), Window(), WM_KEYDOWN, VK_F5, &hotkeys), 1);
  EXPECT_EQ(Fire(command), "secret\n");
}

TEST_F(HostMenus, StatusTexts) {
  Load(kMenuFile);
  const HMENU file = GetSubMenu(menu.Get(), 0);
  AppendMenuA(file, 0, 7, "E&xit \tAlt+F4");
  SetMenu(Window(), menu.Get());
  EXPECT_EQ(Status(500), "1Open one");
  EXPECT_EQ(Status(502), "1; the next line");
  EXPECT_EQ(Status(503), "1kept");
  EXPECT_EQ(Status(7), "4\"Exit\" menu item");
  EXPECT_EQ(Status(8) + Status(0) + Status(0, 0xFFFF), "550");
  EXPECT_EQ(Status(0, MF_POPUP, file), "1Work with files");
  EXPECT_EQ(Status(0, MF_POPUP, GetSubMenu(file, 2)), "3\"More\" popup menu");
  EXPECT_EQ(Status(SC_CLOSE, MF_SYSMENU), "1Close down application");
  SetMenu(Window(), nullptr);

  record.index = 1;
  EXPECT_EQ(Load("\xFF\xFE" + Utf16ToBytes(L"Wide\\x\n\tExit"), 599, ORN_MENU_NEW_POPUP), "Wide\tx=500;");
  EXPECT_EQ(hotkeys.count, 5u);
  record.index = 0;
  EXPECT_EQ(Status(500), "1\"Wide\" menu item");
}

TEST_F(HostMenus, FaultsInTheStructure) {
  const struct {
    const char *file, *menus, *message;
  } cases[] = {
      {" bad", "", "Need First level"},
      {"a\n\tx\nb\nbad", "a=500;", "or second level"},
      {"a\n\tx\n bad", "", "or top level"},
      {"a\n b\n bad", "", "or third level"},
      {"a\n b\n\tx\n  bad", "", "or 1st or 2nd level"},
      {"a\n b\n  c\nbad", "", "or fourth level"},
      {"a\n b\n  c\n\tx\n   bad", "", "1st, 2nd or 3rd level"},
      {"a\n b\n  c\n   d\n   bad", "", "after fourth level"},
  };
  for (const auto& [file, menus, message] : cases) {
    EXPECT_EQ(Load(file), menus);
    EXPECT_EQ(Fetch(510), 0);
    const std::string boxes = Boxes();
    for (const char* part : {message, "proper indentation.:", "menu is invalid.:", "bad"}) {
      EXPECT_PRED2(Holds, boxes, part) << file;
    }
  }
  EXPECT_EQ(Load("a\n\tx\nb\n\tx", kFirst), "a=500;");
  EXPECT_PRED2(Holds, Boxes(), "Too many menu items");
}

TEST_F(HostMenus, AnEncodedFileIsDecoded) {
  std::string body = "Coded\n\tEcho('decoded')";
  const std::string header =
      Format(ORN_ENCODED_HEADER_FORMAT, ORN_FORM_CHECKED, OrnCheckValue(body.data(), body.size()));
  OrnTransformBody(body.data(), body.size(), "", 0, 1);
  EXPECT_EQ(Load(header + body), "Coded=500;");
  EXPECT_EQ(Fire(500), "decoded\n");
  body.back() = body.back() == 'x' ? 'y' : 'x';
  EXPECT_EQ(Load(header + body), "");
}

TEST_F(HostMenus, ChangedAndMissingFiles) {
  Load(kMenuFile);
  const FILETIME past{0, 30000000};
  SetFileTime(OpenForWriting(L"main.mnu", OPEN_EXISTING).Get(), nullptr, nullptr, &past);
  EXPECT_EQ(Fetch(500), ORN_MENU_FILE_CHANGED);
  EXPECT_PRED2(Holds, Boxes(), "will be reloaded");

  DeleteFileW(L"main.mnu");
  EXPECT_EQ(Fetch(0, true), 0);
  EXPECT_EQ(Boxes(), "");
  EXPECT_EQ(Fetch(500), 0);
  EXPECT_PRED2(Holds, Boxes(), "re-open error");

  std::ranges::fill(record.path, 'x');
  EXPECT_FALSE(LoadStandardMenu(Engine(), Window(), kFirst, 599, &record, "Host", &hotkeys, ORN_MENU_NEW_BAR));
  EXPECT_PRED2(Holds, Boxes(), "open error");
  EXPECT_EQ(record.index, 0);
}

}  // namespace
