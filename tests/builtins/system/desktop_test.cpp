#include <gtest/gtest.h>

#include "base/clipboard.h"
#include "base/paths.h"
#include "base/text.h"
#include "support/import_patch.h"
#include "support/test_host.h"

namespace {

using namespace std::string_view_literals;

// Puts exactly these bytes on the clipboard, as another program might.
void Offer(TestHost& host, UINT format, std::string_view bytes) {
  const ClipboardGuard clipboard(host.engine->Window());
  ASSERT_TRUE(clipboard);
  EmptyClipboard();
  if (format == 0) return;
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  bytes.copy(LockedBlock<char>(block).Get(), bytes.size());
  SetClipboardData(format, block);
}

TEST(Clipboard, TextKeepsItsWidth) {
  const std::tuple<UINT, std::string_view, const char*, const char*> cases[] = {
      {0, "", "Echo(ClipGet() : ClipHasFormat(1) : ClipAppend('a') : ClipAppend('b') : ClipGet())", "011ab\n"},
      {CF_TEXT, "ab\0junk\0"sv, "ClipAppend('c')\nx = ClipGet()\ny = ClipGetEx(13)\nEcho(x : VarType(x) : VarType(y))",
       "abc2128\n"},
      {CF_UNICODETEXT, "\xA9\x03\0\0"sv, "ClipAppend('c')\nx = ClipGet()\nEcho(x : VarType(x))", "Ωc128\n"},
      {CF_OEMTEXT, "\x82\0"sv, "Echo(Char2Num(ClipGetEx(7)) : ClipGetEx(13))", "130é\n"},
      {CF_TEXT, "a\0"sv, "ClipPut(WinName())\nx = ClipGet()\nEcho(VarType(x) : ClipGetEx(1))", "128ORN\n"},
      {CF_RIFF, "x", "Echo(ClipHasFormat(11))\nClipGet()", "1\nerror 1035"},
      {CF_RIFF, "x", "ClipAppend('a')", "error 1035"},
  };
  TestHost host;
  for (const auto& [format, bytes, script, expected] : cases) {
    Offer(host, format, bytes);
    EXPECT_EQ(host.Transcript(script), expected) << script;
    EXPECT_EQ(GetOpenClipboardWindow(), nullptr) << script;
  }
}

TEST(Clipboard, IsNotReadBeyondItsBlock) {
  TestHost host;
  Offer(host, CF_TEXT, "abcdef\0"sv);
  const ImportPatch size("GlobalSize", +[](HGLOBAL block) { return GlobalSize(block) == 7 ? 3 : GlobalSize(block); });
  EXPECT_EQ(host.Transcript("Echo(ClipGet())"), "abc\n");
}

TEST(Clipboard, IsWaitedForUntilTheExitRequest) {
  static TestHost* waiting;
  static int attempts;
  TestHost host;
  waiting = &host;
  const ImportPatch open(
      "OpenClipboard", +[](HWND owner) -> BOOL {
        if (++attempts == 3) waiting->engine->Service(ORN_SERVICE_STOP);
        return attempts == 2 && OpenClipboard(owner);
      });
  EXPECT_EQ(host.Run("Echo(ClipPut('a'))\nEcho(ClipPut('b'))").output, "1\n");
  EXPECT_EQ(attempts, 3);
  waiting = nullptr;
}

TEST(SnapShot, CapturesThePartOfTheWindowThatIsOnTheScreen) {
  TestHost host;
  const UniqueWindow window(CreateWindowW(L"OrnHost", L"Seen", WS_POPUP | WS_BORDER | WS_VISIBLE, -50, 10, 200, 100,
                                          nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
  SetForegroundWindow(window.Get());
  const std::string screen = Format("%d %d", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  const std::string sizes[] = {screen, "149 98", "150 100", "149 98", "150 100", screen};
  for (int request = 0; request <= 5; ++request) {
    EXPECT_EQ(host.Transcript(Format("Echo(SnapShot(%d) : ClipHasFormat(9))", request)), "11\n");
    const ClipboardGuard clipboard(nullptr);
    BITMAP bitmap{};
    GetObjectW(GetClipboardData(CF_BITMAP), sizeof bitmap, &bitmap);
    EXPECT_EQ(Format("%ld %ld", bitmap.bmWidth, bitmap.bmHeight), sizes[request]) << request;
  }
}

TEST(Help, IsOpenedByTheSystemsOwnViewers) {
  static std::string calls;
  const ImportPatch shell(
      "ShellExecuteW", +[](HWND, wchar_t*, wchar_t* program, wchar_t* parameters, wchar_t*, int) {
        EXPECT_EQ(program, WindowsDirectory() + L"\\HH.EXE");
        return calls += Narrow(parameters) + ' ', INT_PTR{33};
      });
  const ImportPatch help(
      "WinHelpA", +[](HWND, char* file, UINT command, ULONG_PTR data) {
        calls += Format("%s:%X:", file, command) +
                 (command == HELP_KEY ? reinterpret_cast<char*>(data) : std::to_string(data)) + ' ';
        return TRUE;
      });
  EXPECT_EQ(
      TestHost().Transcript("Echo(WinHelp('a', 'html', '') : WinHelp('a', 'HTML', 't') : WinHelp('b', 'Key', 'k') : "
                            "WinHelp('b', 'CONTEXT', '12') : WinHelp('b', 'QUIT', '12'))"),
      "11111\n");
  EXPECT_EQ(calls, "a a::/t b:101:k b:1:12 b:2:0 ");
}

TEST(Wallpaper, IsSetThroughTheRegistryWithoutTheShellsDesktop) {
  static std::wstring calls;
  const ImportPatch shell("CoCreateInstance", +[] { return REGDB_E_CLASSNOTREG; });
  const ImportPatch write(
      "RegSetKeyValueW", +[](HKEY, wchar_t*, wchar_t* name, DWORD, wchar_t* text, DWORD) {
        return calls.append(name).append(text).append(L" "), ERROR_SUCCESS;
      });
  const ImportPatch set(
      "SystemParametersInfoW", +[](UINT, UINT, wchar_t* file, UINT) { return calls.append(file).append(L";"), TRUE; });
  EXPECT_EQ(TestHost().Transcript("Echo(Wallpaper('a.bmp', 1) : Wallpaper('', 2))"), "00\n");
  EXPECT_EQ(calls, L"TileWallpaper1 WallpaperStyle0 a.bmp;TileWallpaper0 WallpaperStyle2 ;");
}

}  // namespace
