/*
 * Runs window functions of the script language against live windows and compares the text that
 * comes back. Tests on the Windows fixture act on a second process, the driven program, and reach
 * its windows by title, id or handle, while the plain tests make their windows in this process.
 * The script operator ':' joins answers, so an expected text such as "1000" is a row of four
 * answers. The other process reacts in its own time, so results that depend on it are awaited with
 * ExpectSoon. Local ImportPatch objects replace system answers such as the screen size, which
 * makes the expected numbers independent of the machine.
 */
#include <windows.h>

#include <winperf.h>

#include "base/item_list.h"
#include "base/number_text.h"
#include "base/utf16_bytes.h"
#include "support/driven_program.h"
#include "support/import_patch.h"

namespace {

using Windows = DrivenProgramTest;

// The class OrnHost is not registered here, and CreateWindowW fails for an unknown class, so a
// host has to exist before this is called. Later tests count on the frame: 50,50 with a size of
// 300 by 200 gives the edges 50,50,350,250.
UniqueWindow OwnWindow(const wchar_t* title, DWORD style = WS_OVERLAPPEDWINDOW, HMENU menu = nullptr) {
  return UniqueWindow(CreateWindowW(L"OrnHost", title, style | WS_VISIBLE, 50, 50, 300, 200, nullptr, menu,
                                    GetModuleHandleW(nullptr), nullptr));
}

// Gives the outer frame in screen pixels. Right and bottom are edges, not sizes, so neighbouring
// windows share a number.
std::string FrameOf(HWND window) {
  RECT frame{};
  GetWindowRect(window, &frame);
  return Format("%ld,%ld,%ld,%ld", frame.left, frame.top, frame.right, frame.bottom);
}

// Listings come in an order that changes as windows are activated, so the items are sorted before
// they are compared. Titles are cut to 12 characters after sorting: "Fixture Disabled" becomes
// "Fixture Disa;", and a window without a title leaves a lone ";".
std::string Sorted(const std::string& list) {
  auto items = SplitItems<char>(list, "\t");
  std::ranges::sort(items);
  std::string joined;
  for (const std::string_view item : items) joined.append(item.substr(0, 12)).append(";");
  return joined;
}

TEST_F(Windows, AreFoundByPatternsAndIds) {
  // An id is a fixed prefix and the handle as eight upper-case hexadecimal digits. The script must
  // take exactly this form: the lower-case copy and one ending in G, which is no hexadecimal
  // digit, are both expected not to exist.
  const std::string id = Format("#WIN$ID#%08lX", HandleToULong(mainWindow));
  // A plain name matches the start of a title, with case: 'Fixture M' finds the main window,
  // 'fixture M' and 'ixture' do not. A leading tilde lets the text stand anywhere, and a trailing
  // one ties it to the end, so 'Fixture Mai~' fails where '~ure Ma' succeeds. Child windows such
  // as Label are found through WinExistChild, not through WinExist.
  ExpectValues({
      {"WinExist('Fixture M') : WinExist('fixture M') : WinExist('ixture') : WinExist('Fixture Main 2')", "1000"},
      {"WinExist('Fixture Main~') : WinExist('Fixture Mai~') : WinExist('~ure Ma') : WinExist('~~')", "1010"},
      {"WinExist('~Main~') : WinExist('~Fixture~') : WinExist('~') : WinExist('~ title~')", "1001"},
      {"WinExist('Fixture Hidden') : WinExist('WinOldAp') : WinExist('Label')", "100"},
      {"WinExistChild(main, 'WinOldAp') : WinExistChild(main, '~child~') : WinExistChild(main, 'Press')", "110"},
      {"WinIdGet(main)", id},
      {"WinExist('" + id + "') : WinExist(StrLower('" + id + "')) : WinExist('#WIN$ID#0000000G')", "100"},
      {"DllHwnd(main) : IntControl(21, main, 0, 0, 0)",
       IntToText(HandleToLong(mainWindow)) + Eval("DllHwnd('" + id + "')")},
      {"IntControl(24, DllHwnd('Fixture Popup'), 0, 0, 0) == DllHwnd('Fixture Disabled')", "1"},
      {"IntControl(44, DllHwnd(main), 0, 0, 0) : FindWindow('OrnHost')", "OrnFixtureORN"},
      {"WinExeName(main) : WinIsDos(main) : WinWaitReady(main, 10000)", "window_fixture01"},
  });
  // Bringing a window of another process to the front is not finished when the call returns, hence
  // the awaited result below.
  SetForegroundWindow(mainWindow);
  ExpectSoon("IntControl(25, 'OrnFixture', 'scrollbar', 'ListBox', 'Button')", "1 0 2");
}

TEST_F(Windows, AreListed) {
  const std::string process = IntToText(program.Id());
  EXPECT_EQ(Sorted(Eval("WinItemizeEx('Fixture', 1, 0, 7)")), "Fixture Disa;Fixture Main;Fixture Popu;");
  EXPECT_EQ(Sorted(Eval("WinItemProcId(" + process + ", 0, 1)")), "Fixture Main;Fixture Popu;Long .......;");
  // With 0 as the second argument the listing above leaves out three windows that 13 lets in:
  // Fixture Disabled, WinOldAp and one without a title. The untitled one sorts first and shows as
  // the leading ";".
  EXPECT_EQ(Sorted(Eval("WinItemProcId(" + process + ", 13, 1)")),
            ";Fixture Disa;Fixture Main;Fixture Popu;Long .......;WinOldAp;");
  ExpectValues({
      {"WinItemChild(main)", " &Press me \tLabel\tGrandchild\tGreyed"},
      {"WinItemizeEx('~Hidden', 1, 0) : WinItemizeEx('~Hidden', 1, 1, 2)",
       "Fixture Hidden|" + Eval("WinIdGet('~Hidden')")},
      {"WinItemizeEx('Fixture', 0, 0, 1) == WinIdGet('Fixture')", "1"},
      {"StrCnt(WinItemize(), 'Fixture', 1, -1, 1) : StrCnt(WinItemize(), 'WinOldAp', 1, -1, 1)", "40"},
      {"StrCnt(WinItemNameId(), main : '|' : WinIdGet(main), 1, -1, 1)", "1"},
      {"StrCnt(IntControl(84, '', 0, 0, 0), 'Default', 1, -1, 0)", "1"},
      {"StrCnt(IntControl(84, 'Default', 0, 0, 0), WinIdGet(main), 1, -1, 1)", "1"},
  });
  // A window class of this name makes the test independent of whether a real folder window is
  // open. The class belongs to this process and stays registered after the window is gone.
  const WNDCLASSW folders{
      .lpfnWndProc = DefWindowProcW, .hInstance = GetModuleHandleW(nullptr), .lpszClassName = L"CabinetWClass"};
  RegisterClassW(&folders);
  const UniqueWindow folder(CreateWindowW(L"CabinetWClass", L"Folder", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                                          GetModuleHandleW(nullptr), nullptr));
  ExpectValues({{"(IntControl(31, 1, 0, 0, 0) == WinIdGet('Folder')) : IntControl(31, 0, 0, 0, 0)", "1"}});
}

TEST_F(Windows, ChangeTheirState) {
  // The order matters, since each command starts from the state the one before it left. WinShow
  // has to bring the window back to 2 from zoomed (3) as well as from hidden (-1), and WinActivate
  // has to restore it from an icon (1).
  for (const auto& [command, state] : {Case{"WinZoom", "3"},
                                       {"WinShow", "2"},
                                       {"WinIconize", "1"},
                                       {"WinActivate", "2"},
                                       {"WinHide", "-1"},
                                       {"WinShow", "2"}}) {
    EXPECT_EQ(Eval(command + "(main)"), "1");
    ExpectSoon("WinState(main)", state);
  }
  // The action 2 answers 0 and leaves the window on top, as the query with -1 right after it
  // shows. IntControl 54 then takes the topmost state away, so the same query gives 0.
  ExpectValues({
      {"WindowOnTop(main, 1) : WindowOnTop(main, 2) : WindowOnTop(main, -1)", "101"},
      {"IntControl(54, main, 0, 0, 0) : WindowOnTop(main, -1)", "10"},
      {"WinTitle(main, 'Renamed') : WinWaitClose('Renamed', 0) : WinClose('Renamed')", "111"},
  });
  // Closing the main window ends the driven program, so this has to stay the last step: mainWindow
  // is no longer usable.
  EXPECT_TRUE(program.AwaitEnd());
}

TEST_F(Windows, ComeToTheFrontByEveryMethod) {
  for (const std::string method : {"0", "1", "2", "3", "4", "5"}) {
    // The popup is activated first so that the main window has to come forward again for each
    // method. Otherwise a method that does nothing would pass on the result of the one before it.
    host.Run("IntControl(61, " + method + ", 0, 0, 0)\nWinActivate('Fixture Popup')\nWinActivate(main)");
    // The middle 0 demands that no method leaves the window topmost as a side effect. The method
    // number is joined on so that a mismatch tells which one failed: method 5 has to give "Fixture
    // Main05".
    ExpectSoon("WinGetActive() : WindowOnTop(main, -1) : " + method, "Fixture Main0" + method);
  }
  // The dummy dialog must not open another one for its own activation.
  host.Run("IntControl(62, 5, 0, 0, 0)\nWinActivate('Fixture Disabled')");
  // The request for the disabled window has to end with the popup in front instead.
  ExpectSoon("WinGetActive()", "Fixture Popup");
  // The child Greyed is refused and Label is accepted. The two calls also spell the function
  // differently, and both spellings have to work.
  ExpectValues({{"WinActiveChild(main, 'Greyed') : WinActivChild(main, 'Label')", "01"}});
}

TEST_F(Windows, AreClosedUnlessNamed) {
  // The subroutine works on the variables of its caller, which lets it count its own calls in
  // calls. It adds WinExist(main) instead of 1, so a call made after the main window had gone
  // would not be counted.
  host.Run("#DefineSubroutine Spared()\ncalls = calls + WinExist(main)\nReturn '~ title~'\n#EndSubroutine\ncalls = 0");
  // The failing second argument must end the call before anything is closed, since the first
  // pattern spares no window of the program and the next line still needs the main one.
  EXPECT_EQ(Eval("WinCloseNot('nothing', 1 / 0)"), "error 3062");
  // The expected text is the answer 1 followed by calls at 5, so the argument expression is
  // evaluated repeatedly within one call. The three arguments show the forms a spared window can
  // be named in: an id, a computed pattern and a literal pattern.
  EXPECT_EQ(Eval("WinCloseNot(WinIdGet(main), Spared(), 'Fixture Disabled~') : calls"), "15");
  ExpectSoon("WinExist('Fixture Popup')", "0");
  ExpectValues(
      {{"WinExist(main) : WinExist('Long') : WinExist('Fixture Disabled') : WinExist('Fixture Hidden')", "1111"}});
}

TEST_F(Windows, AreAskedToCloseOrEndedWithTheirProcess) {
  EXPECT_EQ(Eval("IntControl(47, 'Fixture Popup', 0, 0, 0)"), "1");
  ExpectSoon("WinExist('Fixture Popup') : WinExist(main)", "01");
  // IntControl 48 succeeds and the hidden window is gone afterwards, while TerminateApp with these
  // arguments answers 0 and leaves the main window for the next step.
  EXPECT_EQ(Eval("IntControl(48, 'Fixture Hidden', 0, 0, 0) : TerminateApp(main, 1, 0) : WinExist('Fixture Hidden')"),
            "100");
  // This takes the whole program with it, so it comes after the checks that need its windows.
  EXPECT_EQ(Eval("IntControl(56, main, 0, 0, 0)"), "1");
  EXPECT_TRUE(program.AwaitEnd());
}

TEST_F(Windows, ReceiveMessages) {
  // The window is named in three ways: by id, by number and by a number written as text with
  // blanks around it. The first message carries 65537, which is 65536 + 1, and the log below shows
  // 1 for it.
  host.Run(
      "id = WinIdGet(main)\nhandle = DllHwnd(main)\nSendMessageA(id, 12, 65537, 'a')\nSendMessageW(' %handle% ', 12, "
      "0, 'b')");
  // The posted 65538 is logged as 2, again the low 16 bits, while -1 in the last argument arrives
  // in its full width of 64 bits.
  host.Run(
      "IntControl(22, id, 12, 0, 'c')\nIntControl(59, handle, 'Colors', 0, 0)\nIntControl(23, handle, 32768, 65538, "
      "-1)");
  ExpectLogged(L"commands.log", "text:1:a text:0:b text:0:c changed:Colors posted:2:FFFFFFFFFFFFFFFF");
  // WM_GETTEXT writes far more than the script has given.
  host.Run("WinTitle('', StrFill('x', 2000))");
  // The answer to this message is the number of characters, not bytes, so the narrow and the wide
  // call both give 2000 for a title of 2000.
  ExpectValues({{"SendMessageA(WinIdGet(''), 13, 65535, '') : SendMessageW(WinIdGet(''), 13, 65535, '')", "20002000"}});
}

TEST_F(Windows, WaitsEndOnTheExitRequestAndUseLittleProcessorTime) {
  // Gives the processor time of this process in milliseconds. The third and fourth times are
  // kernel and user time in units of 100 nanoseconds, so 10000 of them make one millisecond. A
  // FILETIME holds its low half first, which lets a uint64_t stand in for it here.
  const auto processorTime = [] {
    uint64_t times[4];
    const auto at = [&](int i) { return reinterpret_cast<FILETIME*>(&times[i]); };
    GetProcessTimes(GetCurrentProcess(), at(0), at(1), at(2), at(3));
    return (times[2] + times[3]) / 10000;
  };
  host.Run("IntControl(46, 1000, 0, 0, 0)\nErrorMode(@OFF)");
  const uint64_t before = processorTime();
  for (const std::string wait :
       {"WinWaitExist('none', -1)", "WinWaitChild(main, 'none', -1)", "WinWaitClose(main)", "WinState('none')",
        "WaitForKey('a', '', '', '', '')", "MousePlay('1 1', 'none', '', 0, 0)"}) {
    // The end is computed when the lambda is made, so each wait gets 500 milliseconds of its own,
    // counted from just before its script starts.
    StopWhen([end = GetTickCount64() + 500] { return GetTickCount64() > end; });
    // The request has to end the script and not merely the wait: the line after the wait must not
    // run.
    EXPECT_EQ(host.Run("x = 5\nx = " + wait + "\nEcho('went on')").output, "") << wait;
    // The 5 tells an interrupted call that still stores its 0 from one that never got to the
    // assignment.
    EXPECT_EQ(host.Variable("x")->cell.integer, 0) << wait;
  }
  // Six waits of half a second take about 3000 milliseconds, and a loop that polls without
  // sleeping would use nearly that much processor time.
  EXPECT_LT(processorTime() - before, 1000u);
}

TEST_F(Windows, ArePlacedInThousandthsOfTheScreen) {
  // On a screen of 1000 by 500 one thousandth is one pixel across and half a pixel down. The 1
  // given for other indexes also answers for the number of monitors, which keeps the limits on
  // placement in force.
  const ImportPatch screen(
      "GetSystemMetrics", +[](int index) {
        return index == SM_CXSCREEN                     ? 1000
               : index == SM_CYSCREEN                   ? 500
               : index == SM_CXMIN || index == SM_CYMIN ? 140
                                                        : 1;
      });
  // @NORESIZE keeps the size, so 500 by 600 moved to 50,100 ends at 550,700. In the third case the
  // width of 5500 is cut to 1000 and the window is pushed back until 140 pixels show: -860 + 1000
  // = 140. In the last case the least size of 140 pixels is 140 thousandths across but 280 down,
  // which gives 1000 - 140 = 860 and 1000 - 280 = 720.
  for (const auto& [edges, expected] : {Case{"100, 200, 600, 800", "100,200,600,800"},
                                        {"50, 100, @NORESIZE, @NORESIZE", "50,100,550,700"},
                                        {"-5000, 0, 500, 500", "-860,0,140,500"},
                                        {"990, 990, 0, 0", "860,720,1000,1000"}}) {
    EXPECT_EQ(Eval("WinPlace(" + edges + ", main) : WinPosition(main)"), "1" + expected);
  }
  const UniqueWindow own = OwnWindow(L"Own", WS_POPUP);
  CreateWindowW(L"STATIC", L"Inner", WS_CHILD, 0, 0, 30, 50, own.Get(), nullptr, nullptr, nullptr);
  // Children are measured against their parent: 250 thousandths of a height of 200 is 50 pixels,
  // and the kept height of 50 adds another 250, giving 500. WinPlaceSet answers with the placement
  // before the change, 50,50,350,250 in pixels and so "50 100 350 500". It skips extra blanks and
  // whatever follows the fourth number.
  ExpectValues({
      {"WinPlaceChild(100, 250, 500, @NORESIZE, 'Own', 'Inner') : WinPositionChild('Own', 'Inner')",
       "1100,250,500,500"},
      {"WinPlaceSet(@NORMAL, 'Own', ' 10  20 300 400x 5')", "50 100 350 500"},
      {"WinPlaceGet(@NORMAL, 'Own')", "10 20 300 400"},
  });
}

TEST_F(Windows, ArePlacedWithoutLimitsWhenThereAreSeveralMonitors) {
  // Same screen as above, but with two monitors reported.
  const ImportPatch screens(
      "GetSystemMetrics", +[](int index) {
        return index == SM_CXSCREEN ? 1000 : index == SM_CYSCREEN ? 500 : index == SM_CMONITORS ? 2 : 140;
      });
  // The bare popup style lets the window shrink to 10 pixels, where the system would hold one with
  // a sizing frame to its least width.
  const UniqueWindow own = OwnWindow(L"Own", WS_POPUP);
  // One monitor would keep 140 pixels of it on the screen.
  EXPECT_EQ(Eval("WinPlace(990, 0, 1000, 500, 'Own') : WinPosition('Own')"), "1990,0,1000,500");
}

TEST(Arrangement, FillsTheWorkArea) {
  const ImportPatch area(
      "SystemParametersInfoW", +[](UINT, UINT, RECT* work, UINT) { return SetRect(work, 0, 0, 900, 600); });
  // A caption of 20 and a border of 4 make the step of 24 between the staggered windows of the
  // last case.
  const ImportPatch metrics("GetSystemMetrics", +[](int index) { return index == SM_CYCAPTION ? 20 : 4; });
  // Inner vertical edges are moved right until edge plus border is a multiple of 8: 450 becomes
  // 452 and 600 becomes 604, while 300 already fits. Four tiles run along the rows, but five run
  // down the columns, and the right column takes the extra one. The text 'Tile' is a different
  // style from the constant @TILE.
  const std::tuple<const char*, int, const char*> cases[] = {
      {"@TILE", 4, "0,0,452,300 452,0,900,300 0,300,452,600 452,300,900,600 "},
      {"'rows'", 4, "0,0,900,150 0,150,900,300 0,300,900,450 0,450,900,600 "},
      {"@COLUMNS", 3, "0,0,300,600 300,0,604,600 604,0,900,600 "},
      {"@TILE", 5, "0,0,452,300 0,300,452,600 452,0,900,200 452,200,900,400 452,400,900,600 "},
      {"'Tile'", 2, "4,24,876,600 28,0,900,576 "},
  };
  TestHost host;
  for (const auto& [style, count, expected] : cases) {
    // The windows of one case are destroyed before the next begins, so the number being arranged
    // is exactly count.
    std::vector<UniqueWindow> windows;
    // A new window is created above the others, so inserting at the front keeps the vector in
    // order from the topmost down, the order in which places are given out.
    for (int i = 0; i < count; ++i) windows.insert(windows.begin(), OwnWindow(L"Arranged"));
    host.Run(Format("WinArrange(%s)", style));
    std::string frames;
    for (const UniqueWindow& window : windows) frames += FrameOf(window.Get()) + ' ';
    EXPECT_EQ(frames, expected) << style;
  }
}

TEST(Menus, CommandsAreFoundByTheirCaptions) {
  // The submenus belong to the bar once they are appended, and the bar belongs to the window once
  // it is created with it. Destroying the window frees them all.
  const HMENU bar = CreateMenu(), file = CreatePopupMenu(), recent = CreatePopupMenu();
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
  AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(file, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), L"Recent");
  AppendMenuW(recent, MF_STRING, 11, L"&1 a.txt");
  AppendMenuW(file, MF_STRING, 12, L"Save &As...\tF12");
  TestHost host;
  const UniqueWindow window = OwnWindow(L"Menus", WS_OVERLAPPEDWINDOW, bar);
  // Static, because a lambda has to be without captures to serve as a window procedure.
  static std::string commands;
  const WNDPROC record = [](HWND self, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) commands += IntToText(wParam) + ' ';
    return DefWindowProcW(self, message, wParam, lParam);
  };
  SetWindowLongPtrW(window.Get(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(record));
  // Case, blanks, commas, ampersands and dots do not count when captions are compared, so
  // 'FileRecent1atxt' leads through File and Recent to "&1 a.txt".
  EXPECT_EQ(host.Transcript(
                "SendMenusTo('Menus', 'file, SAVE as\\more')\nSendMenusToEx('Menus', 'FileRecent1atxt', '', 0, 0)"),
            "");
  EXPECT_EQ(commands, "12 11 ");
  // The first two names stop at a submenu, which has no command to send. 'Save As' leaves out the
  // menu it is in, and the last one takes in the shortcut behind the tab, which is not part of the
  // caption.
  for (const char* name : {"File", "File Recent", "Save As", "File Save As F12"}) {
    EXPECT_EQ(host.Transcript(Format("SendMenusTo('Menus', '%s')", name)), "error 1316") << name;
  }
}

// Stands for an application and for every object below it, and writes down what is asked of them.
struct CommandBars final : IDispatch {
  HRESULT QueryInterface(REFIID, void** found) override { return *found = this, AddRef(), S_OK; }
  ULONG AddRef() override { return ++references; }
  // Nothing is deleted at zero, as the object is static. The counter serves to show that
  // references are given back.
  ULONG Release() override { return --references; }
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  // The name is written down here because it is lost afterwards: Invoke receives the same number 1
  // for whichever member was asked for.
  HRESULT GetIDsOfNames(REFIID, wchar_t** names, UINT, LCID, DISPID* member) override {
    return trail += '.' + Narrow(names[0]), *member = 1, S_OK;
  }
  // Handing out the object itself as the result lets a whole chain of members run on one object. A
  // call with one argument is taken to pass a string. The caller may pass no result, and then no
  // reference is added.
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS* given, VARIANT* result, EXCEPINFO*, UINT*) override {
    if (given->cArgs == 1) trail += '(' + Narrow(given->rgvarg->bstrVal) + ')';
    if (trail.ends_with("(Missing)")) return E_INVALIDARG;
    if (result) result->vt = VT_DISPATCH, result->pdispVal = this, AddRef();
    return S_OK;
  }

  int references = 0;
  std::string trail;
};

TEST(Menus, CommandBarsAreWalkedByAutomation) {
  // Static, as the replaced function below cannot capture it.
  static CommandBars bars;
  const ImportPatch running(
      "GetActiveObject", +[](REFCLSID, void*, void** found) { return bars.QueryInterface(IID_IUnknown, found); });
  TestHost host;
  EXPECT_EQ(host.Transcript("Echo(SendMenusToEx('', 'File | Save As', 'Scripting.Dictionary', 1, 0))"), "1\n");
  // Checked before the next script runs, because the trail is never cleared and goes on growing.
  EXPECT_EQ(bars.trail, ".CommandBars.ActiveMenuBar.Controls.Item(File).CommandBar.Controls.Item(Save As).Execute");
  EXPECT_EQ(host.Transcript("SendMenusToEx('', 'Missing|Save', 'Scripting.Dictionary', 1, 0)"), "error 1316");
  // This name is not registered, so the call has to fail with the same error as a missing menu
  // item. The Scripting.Dictionary used above merely has to be a registered name, since the
  // replaced function ignores the class it is asked for.
  EXPECT_EQ(host.Transcript("SendMenusToEx('', 'File', 'No.Such.Program', 1, 0)"), "error 1316");
  // References have to balance on the failing walk as well as on the successful one.
  EXPECT_EQ(bars.references, 0);
}

TEST(MessageBoxes, GiveTheirText) {
  TestHost host;
  const UniqueWindow box(CreateWindowW(L"#32770", L"Notice", WS_POPUP, 0, 0, 9, 9, nullptr, nullptr, nullptr, nullptr));
  // The two texts differ in style alone, and the one with SS_EDITCONTROL has to be taken as the
  // message, although the other comes first. The title has to be given whole: 'Not' finds nothing,
  // so the text appears twice for three calls.
  for (const auto& [text, style] : {std::pair{L"icon", SS_CENTER}, {L"Disk full", SS_EDITCONTROL}}) {
    CreateWindowW(L"STATIC", text, WS_CHILD | WS_VISIBLE | WS_GROUP | SS_NOPREFIX | style, 0, 0, 9, 9, box.Get(),
                  nullptr, nullptr, nullptr);
  }
  EXPECT_EQ(host.Transcript("Echo(MsgTextGet('Notice') : MsgTextGet('Not') : MsgTextGet(WinIdGet('Notice')))"),
            "Disk fullDisk full\n");
}

// Copies the memory of a record as it is, which suits plain structures without pointers only.
template <class Record>
std::string BytesOf(const Record& record) {
  return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

// The object 230 with the counters 6 and 784, and two instances, of which the second is the given process.
std::string PerformanceData(DWORD processId, std::wstring name) {
  // The distance from the start of the object to its first instance, so it has to grow with the
  // number of counters.
  constexpr DWORD kDefinitions = sizeof(PERF_OBJECT_TYPE) + 2 * sizeof(PERF_COUNTER_DEFINITION);
  std::string data = BytesOf(PERF_DATA_BLOCK{.HeaderLength = sizeof(PERF_DATA_BLOCK), .NumObjectTypes = 1}) +
                     BytesOf(PERF_OBJECT_TYPE{.DefinitionLength = kDefinitions,
                                              .HeaderLength = sizeof(PERF_OBJECT_TYPE),
                                              .ObjectNameTitleIndex = 230,
                                              .NumCounters = 2,
                                              .NumInstances = 2});
  // Pairs of a counter's index and its offset in the block that follows an instance: 4 and 8 are
  // the second and third DWORD.
  for (const auto& [index, offset] : {std::pair{6u, 4u}, {784u, 8u}}) {
    data += BytesOf(PERF_COUNTER_DEFINITION{
        .ByteLength = sizeof(PERF_COUNTER_DEFINITION), .CounterNameTitleIndex = index, .CounterOffset = offset});
  }
  // The first name is long enough to make the engine enlarge its buffer.
  for (const auto& [id, title] : {std::pair{DWORD{4}, std::wstring(20000, 'x')}, {processId, name}}) {
    constexpr DWORD kHeader = sizeof(PERF_INSTANCE_DEFINITION);
    // The terminator is part of the name and is counted in its length.
    const std::string text = Utf16ToBytes(title + L'\0');
    const auto length = static_cast<DWORD>(text.size());
    data +=
        BytesOf(PERF_INSTANCE_DEFINITION{.ByteLength = kHeader + length, .NameOffset = kHeader, .NameLength = length});
    // The block starts with its own size, 3 * 4 = 12. Counter 6 holds the wanted process id in
    // both instances, as a trap: reading it in place of counter 784 would pick the first instance
    // and its long name.
    data += text + BytesOf(std::array<DWORD, 3>{12, processId, id});
  }
  return data;
}

TEST_F(Windows, HaveTheirProgramLookedUpInThePerformanceData) {
  using namespace std::string_view_literals;
  static std::string data;
  const ImportPatch registry(
      "RegQueryValueExW", +[](HKEY key, const wchar_t* name, DWORD*, DWORD*, char* bytes, DWORD* size) {
        // The literal is split because "\0" directly before 230 would be read as the octal escape
        // "\023". The sv suffix keeps the zeros inside, which a plain pointer would end at.
        const std::string value = key != HKEY_PERFORMANCE_DATA ? Utf16ToBytes(
                                                                     L"2\0process\0"
                                                                     "230\0Process\0"
                                                                     "784\0ID Process\0\0"sv)
                                  : name == L"230"sv ? data
                                                     : "";
        // The needed size is not reported, so the caller has to enlarge its buffer by its own
        // steps and ask again.
        if (value.size() > *size) return ERROR_MORE_DATA;
        *size = static_cast<DWORD>(value.copy(bytes, *size));
        return ERROR_SUCCESS;
      });
  data = PerformanceData(program.Id(), L"NTVDM");
  EXPECT_EQ(Eval("WinExeName(main)"), "(16-bit application)");
  data = PerformanceData(program.Id(), L"counted");
  EXPECT_EQ(Eval("WinExeName(main)"), "counted");
  // Data that is cut short is given up for a snapshot.
  for (const size_t size : {data.size() - 1, size_t{300}, size_t{160}, size_t{10}}) {
    data.resize(size);
    EXPECT_EQ(Eval("WinExeName(main)"), "window_fixture") << size;
  }
}

}  // namespace
