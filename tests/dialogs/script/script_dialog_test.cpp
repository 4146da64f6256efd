// Script dialogs as a user meets them, and the errors of their definitions and requests.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include "support/dialog_driver.h"
#include "support/import_patch.h"
#include "support/sandbox.h"
#include "support/test_host.h"

namespace {

constexpr int kFirstControl = 100;
constexpr int kFirstMenuItem = 300;
const std::string kPlain = ",DEFAULT,DEFAULT,DEFAULT";

// The variables of a dialog whose title is its name, and whose procedure is that name followed by "Proc".
std::string Define(const std::string& name, const std::vector<std::string>& controls, const char* format = "6.2") {
  std::string script = name + "Format = 'KTRDLGED," + format + "'\n" + name + "Caption = '" + name + "'\n" + name +
                       "Width = 200\n" + name + "Height = 100\n" + name + "Procedure = '" + name + "Proc'\n" + name +
                       "NumControls = " + std::to_string(controls.size()) + "\n";
  for (size_t i = 0; i < controls.size(); ++i) {
    script += name + "00" + std::to_string(i + 1) + " = `8,8,40,16," + controls[i] + "`\n";
  }
  return script;
}

std::string Procedure(const std::string& name, const std::string& body) {
  return "#DefineSubroutine " + name + "Proc(h, event, name, reserved, data)\n" + body + "\n#EndSubroutine\n";
}

// Enables the events and echoes each as it comes.
std::string EchoEvents(std::initializer_list<int> events) {
  std::string body;
  for (const int event : events) body += "DialogProcOptions(h, " + std::to_string(event) + ", 1)\n";
  return Procedure("D", body + "If event Then Echo(event : ' ' : name : ' ' : data)\nReturn -1");
}

void Command(const DrivenDialog& dialog, int id, int notification = 0, HWND source = nullptr) {
  SendMessageW(dialog.Window(), WM_COMMAND, MAKEWPARAM(id, notification), reinterpret_cast<LPARAM>(source));
}

TEST(ScriptDialog, BadDefinitionsGiveTheirErrors) {
  const std::string item = "MENUITEM,";
  const std::pair<std::vector<std::string>, int> cases[] = {
      {{"NOSUCH"}, 3223},
      {{"STATICTEXT,a,DEFAULT,x,DEFAULT,1,0,DEFAULT,DEFAULT"}, 3951},
      {{"CALENDAR,a,v,DEFAULT,DEFAULT,1,0,DEFAULT,DEFAULT"}, 3225},
      {{"STATICTEXT,a,v"}, 3957},
      {{"STATICTEXT,,v"}, 3982},
      {{"CHECKBOX,a,v,x,0"}, 3224},
      {{"CHECKBOX,a,v,x,\"default\""}, 3958},
      {{"CHECKBOX,a,v,x,1,1,0,Arial|1|2"}, 3954},
      {{"CHECKBOX,a,v,x,1,1,0,DEFAULT,1|2|256"}, 3955},
      {{"MENUBAR"}, 3951},
      {{"MENUBAR,a", "MENUBAR,b"}, 3986},
      {{item + "a,none,x,DEFAULT,1,0"}, 3987},
      {{item + "a,b,x,DEFAULT,1,0", item + "b,a,x,DEFAULT,1,0"}, 3988},
      {{item + "a,DEFAULT,x\\!,DEFAULT,1,0"}, 3989},
      {{"PUSHBUTTON,a,DEFAULT,x,1,1,0" + kPlain, "PUSHBUTTON,b,DEFAULT,x,1,1,0" + kPlain}, 3965},
      {{"SPINNER,a,range,DEFAULT,DEFAULT,1,0" + kPlain}, 3964},
      {{"CALENDAR,a,range,DEFAULT,DEFAULT,1,0,DEFAULT"}, 3961},
      {{"REPORTVIEW,a,range,DEFAULT,DEFAULT,1,0" + kPlain}, 1637},
  };
  for (const auto& [controls, error] : cases) {
    TestHost host;
    host.DriveDialogs();
    EXPECT_EQ(host.Run("range = '40000|40010'\n" + Define("D", controls) + "Dialog('D')").error, error) << controls[0];
  }
}

TEST(ScriptDialog, TheReportNamesTheControl) {
  TestHost host;
  host.DriveDialogs();
  const std::string handler = ":qxerrorhandler\nEcho(qxerroradditionalinfo)";
  EXPECT_NE(
      host.Transcript("IntControl(73, 1, 0, 0, 0)\n" + Define("D", {"MENUBAR,a"}, "6.1") + "Dialog('D')\n" + handler)
          .find("D001=`8,8,40,16,MENUBAR,a`"),
      std::string::npos);
}

TEST(ScriptDialog, BadRequestsEndTheDialogWithTheirErrors) {
  const std::pair<std::string, int> cases[] = {
      {"DialogControlGet(h, 2, 3)", 3973},
      {"DialogControlGet(h, 'x', 3)", 3057},
      {"DialogControlGet(h, 1, 9)", 3974},
      {"DialogControlGet(h, 1, 6)", 3975},
      {"DialogControlSet(h, 1, 17, '10x')", 3978},
      {"DialogControlSet(h, 1, 8, '1 2')", 3978},
      {"DialogControlSet(h, 1, 13, 'red')", 3980},
      {"DialogProcOptions(h, 15, 1)", 3974},
      {"DialogProcOptions(h, 1001, 'none.bmp')", 3981},
      {"DialogObject(h, 1, 3)", 3975},
  };
  for (const auto& [request, error] : cases) {
    TestHost host;
    host.DriveDialogs();
    const std::string definition = Define("D", {"EDITBOX,v,x,DEFAULT,1,0" + kPlain}, "6.1");
    EXPECT_EQ(host.Run(Procedure("D", request + "\nReturn -1") + definition + "Dialog('D')").error, error) << request;
  }
}

TEST(ScriptDialog, EventsReachTheProcedureAndEnterStores) {
  TestHost host;
  host.DriveDialogs();
  const DialogDriver user([](DialogDriver& screen) {
    const DrivenDialog dialog = screen.Await("D");
    dialog.SetText(kFirstControl, "typed");
    dialog.Send(kFirstControl + 1, BM_CLICK);
    LVITEMW state{.state = LVIS_SELECTED, .stateMask = LVIS_SELECTED};
    dialog.Send(kFirstControl + 2, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state));
    state = {.state = INDEXTOSTATEIMAGEMASK(2), .stateMask = LVIS_STATEIMAGEMASK};
    dialog.Send(kFirstControl + 2, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state));
    Command(dialog, IDCANCEL);  // there is no such button
    SendMessageW(dialog.Window(), 7027, 1, 1);
    SendMessageW(dialog.Window(), 7030, 0, 0);
    PostMessageW(dialog.Control(kFirstControl), WM_KEYDOWN, VK_RETURN, 0);
  });
  const std::string definition = Define(
      "D", {"EDITBOX,e,text,x,DEFAULT,1,0" + kPlain, "CHECKBOX,c,bits,x,4,2,0" + kPlain,
            "REPORTVIEW,r,rows,DEFAULT,DEFAULT,3,134217728" + kPlain, "PUSHBUTTON,b,DEFAULT,Go,7,4,32" + kPlain});
  EXPECT_EQ(host.Transcript(EchoEvents({2, 4, 5, 18, 20}) + definition +
                            "rows = Arrayize('a,A', ',')\nEcho(Dialog('D') : text : bits : rows[0])"),
            "5 e 0\n4 c 0\n18 r A\tA\n20 r A\tA\n2 b 0\n7typed4A\n");
}

TEST(ScriptDialog, AClickWhoseAnswerClosesTheDialogStoresACheckBoxAsItWasAndARadioButtonAsClicked) {
  const std::string definition =
      Define("D", {"CHECKBOX,c,bits,x,4,1,0" + kPlain, "RADIOBUTTON,r1,radio,x,1,2,0" + kPlain,
                   "RADIOBUTTON,r2,radio,x,2,3,0" + kPlain});
  const std::string body =
      "DialogProcOptions(h, 3, 1)\nDialogProcOptions(h, 4, 1)\nIf event == 0 Then Return -1\nReturn 7";
  for (const auto& [clicked, stored] : {std::pair(kFirstControl, "7 0 1\n"), std::pair(kFirstControl + 2, "7 0 2\n")}) {
    TestHost host;
    host.DriveDialogs();
    const DialogDriver user([clicked](DialogDriver& screen) { screen.Await("D").Send(clicked, BM_CLICK); });
    EXPECT_EQ(host.Transcript(Procedure("D", body) + definition +
                              "bits = 0\nradio = 1\nEcho(Dialog('D') : ' ' : bits : ' ' : radio)"),
              stored);
  }
}

TEST(ScriptDialog, MenusAreOrderedAndRaiseEvents) {
  TestHost host;
  host.DriveDialogs();
  HMENU submenu = nullptr;
  {
    const DialogDriver user([&](DialogDriver& screen) {
      const DrivenDialog dialog = screen.Await("D");
      submenu = GetSubMenu(GetMenu(dialog.Window()), 0);
      EXPECT_EQ(GetMenuItemCount(submenu), 2);
      EXPECT_EQ(GetMenuItemID(submenu, 0), kFirstMenuItem + 2u);
      // The first key has been replaced by the second.
      for (const int key : {VK_F2, VK_F3}) PostMessageW(dialog.Window(), WM_KEYDOWN, key, 0);
      PostMessageW(dialog.Window(), WM_SYSCOMMAND, SC_CLOSE, 0);
    });
    const std::string body =
        "DialogProcOptions(h, 15, 1)\nIf event Then Echo(name)\nIf event Then Return -1\n"
        "DialogControlSet(h, 'save', 4, 'Save\\{f3}')\nDialogControlState(h, 'file', 3, 1)\n"
        "DialogControlState(h, 'file', 4, 1)\nEcho(DialogControlGet(h, 'file', 18))\nReturn -1";
    const std::string definition =
        Define("D", {"MENUITEM,save,file,Save\\{F2},DEFAULT,5,0", "MENUITEM,open,file,Open,DEFAULT,1,0",
                     "MENUITEM,file,bar,File,DEFAULT,1,0", "MENUBAR,bar"});
    EXPECT_EQ(host.Transcript(Procedure("D", body) + definition + "IntControl(49, 1, 7, 0, 0)\nEcho(Dialog('D'))"),
              "save\topen\nsave\n7\n");
  }
  EXPECT_FALSE(IsMenu(submenu));
}

TEST(ScriptDialog, ANestedDialogDisablesTheOuterOneAndLeavesItRunning) {
  TestHost host;
  host.DriveDialogs();
  const DialogDriver user([](DialogDriver& screen) {
    const DrivenDialog outer = screen.Await("D");
    outer.Post(kFirstControl);
    const DrivenDialog inner = screen.Await("Inner");
    EXPECT_FALSE(IsWindowEnabled(outer.Window()));
    inner.Close(kFirstControl);
    screen.Await("D").Close(kFirstControl + 1);
  });
  const std::string body =
      "DialogProcOptions(h, 2, 1)\nIf name != 'more' Then Return -1\nEcho(Dialog('Inner'))\nReturn -2";
  const std::string button = "PUSHBUTTON,b,DEFAULT,x,";
  EXPECT_EQ(host.Transcript(Procedure("D", body) + Define("Inner", {button + "3,1,0" + kPlain}) +
                            Define("D", {"PUSHBUTTON,more,DEFAULT,x,2,1,0" + kPlain, button + "1,2,0" + kPlain}) +
                            "Echo(Dialog('D'))"),
            "3\n1\n");
}

TEST(ScriptDialog, ExitErrorsAndCancelInATimerEventLeaveNoWindow) {
  const std::pair<std::string, std::string> cases[] = {
      {"Exit", "error 9000"}, {"x = 1 / 0", "error 3062"}, {"", "cancelled\n"}, {"Return 4", "4\nerror 9000"}};
  for (const auto& [statement, transcript] : cases) {
    TestHost host;
    host.DriveDialogs();
    const std::string body = "DialogProcOptions(h, 1, 1)\nIf event == 0 Then Return -1\n" + statement;
    const std::string script =
        Procedure("D", body) + Define("D", {}) + "Echo(Dialog('D'))\nExit\n:cancel\nEcho('cancelled')";
    EXPECT_EQ(host.Transcript(script), transcript) << statement;
    EXPECT_EQ(FindWindowW(L"qx0wcdl3", nullptr), nullptr);
  }
}

// IgnoreInput blocks again after a dialog, unless the user cancelled it: a script that stops there must not leave the
// user locked out.
TEST(ScriptDialog, ACancelledDialogLeavesInputUnblocked) {
  static std::string calls;
  const ImportPatch block("BlockInput", +[](BOOL on) { return calls += on ? '1' : '0', TRUE; });
  for (const auto& [answer, expected] : {std::pair{"0", "1010"}, std::pair{"5", "101"}}) {
    calls.clear();
    TestHost host;
    host.DriveDialogs();
    host.Run("IgnoreInput(1)\n" + Procedure("D", std::string("Return ") + answer) + Define("D", {}) + "Dialog('D')");
    EXPECT_EQ(calls, expected) << answer;
  }
}

TEST(ScriptDialog, AFileListFollowsMasksAndDirectories) {
  const ScratchFolder folder;
  WriteTestFile("sub/inner.txt", "");
  WriteTestFile("outer.log", "");
  TestHost host;
  host.DriveDialogs();
  const DialogDriver user([](DialogDriver& screen) {
    const DrivenDialog dialog = screen.Await("D");
    EXPECT_EQ(dialog.Text(kFirstControl + 1), "*.log");
    dialog.Press(kFirstControl + 2);  // nothing is chosen yet
    dialog.SetText(kFirstControl + 1, "sub\\*.txt");
    dialog.Press(kFirstControl + 2);
    EXPECT_EQ(dialog.Text(kFirstControl + 1), "*.txt");
    dialog.Send(kFirstControl, LB_SELECTSTRING, -1, reinterpret_cast<LPARAM>(L"inner"));
    Command(dialog, kFirstControl, LBN_SELCHANGE, dialog.Control(kFirstControl));
    dialog.Close(kFirstControl + 2);
  });
  const std::string definition =
      Define("D", {"FILELISTBOX,f,file,DEFAULT,DEFAULT,1,0" + kPlain, "EDITBOX,e,file,DEFAULT,DEFAULT,2,0" + kPlain,
                   "PUSHBUTTON,b,DEFAULT,x,1,3,0" + kPlain});
  EXPECT_EQ(host.Transcript(definition + "file = '*.log'\nDialog('D')\nEcho(file : FileExist(file))"), "inner.txt1\n");
}

TEST(ScriptDialog, ASpinnerKeepsItsRangeAndResizingIsReported) {
  TestHost host;
  host.DriveDialogs();
  const DialogDriver user([](DialogDriver& screen) {
    const DrivenDialog dialog = screen.Await("D");
    for (const char typed : {'9', 'x', '9'}) dialog.Send(kFirstControl, WM_CHAR, typed);
    RECT frame;
    GetWindowRect(dialog.Window(), &frame);
    for (const int units : {1, 8}) {
      const int width = frame.right - frame.left + units * LOWORD(GetDialogBaseUnits()) / 4;
      SetWindowPos(dialog.Window(), nullptr, 0, 0, width, frame.bottom - frame.top, SWP_NOMOVE | SWP_NOZORDER);
    }
  });
  const std::string body =
      "DialogProcOptions(h, 17, 1)\nIf event == 0 Then Return -1\nEcho(StrSub(data, 1, 3))\nReturn 1";
  EXPECT_EQ(host.Transcript(Procedure("D", body) + Define("D", {"SPINNER,s,spin,DEFAULT,DEFAULT,1,0" + kPlain}) +
                            "DMinWidth = 10\nspin = '1|10'\nDialog('D')\nEcho(spin)"),
            "8 0\n10\n");
}

TEST(ScriptDialog, AColumnClickSortsTheReportViewAfterTheEvent) {
  TestHost host;
  host.DriveDialogs();
  const DialogDriver user([](DialogDriver& screen) {
    const DrivenDialog dialog = screen.Await("D");
    NMLISTVIEW click{
        .hdr = {dialog.Control(kFirstControl), kFirstControl, LVN_COLUMNCLICK}, .iItem = -1, .iSubItem = 1};
    SendMessageW(dialog.Window(), WM_NOTIFY, kFirstControl, reinterpret_cast<LPARAM>(&click));
    Command(dialog, IDOK);
  });
  const std::string body =
      "DialogProcOptions(h, 22, 1)\nDialogProcOptions(h, 2, 1)\nIf event == 0 Then Return -1\n"
      "If event == 22 Then Echo(data)\nt = DialogControlGet(h, 'v', 5)\nEcho(t[0, 0] : t[1, 0] : t[2, 0])\nReturn -1";
  const std::string rows =
      "rows = ArrDimension(3, 2)\nrows[0, 0] = 'b'\nrows[0, 1] = 2\nrows[1, 0] = 'a'\n"
      "rows[1, 1] = 3\nrows[2, 0] = 'c'\nrows[2, 1] = 1\n";
  const std::vector<std::string> controls = {"REPORTVIEW,v,rows,DEFAULT,DEFAULT,1,16777216" + kPlain,
                                             "PUSHBUTTON,ok,DEFAULT,x,1,2,32" + kPlain};
  EXPECT_EQ(host.Transcript(rows + Procedure("D", body) + Define("D", controls) + "Echo(Dialog('D'))"),
            "2\nabc\ncba\n1\n");
}

TEST(ScriptDialog, ALabelEditIsReportedAndCanBeRefused) {
  TestHost host;
  host.DriveDialogs();
  std::vector<LRESULT> kept;
  const DialogDriver user([&](DialogDriver& screen) {
    const DrivenDialog dialog = screen.Await("D");
    for (wchar_t* label :
         {const_cast<wchar_t*>(L"new \t"), const_cast<wchar_t*>(L"no"), static_cast<wchar_t*>(nullptr)}) {
      NMLVDISPINFOW edit{.hdr = {dialog.Control(kFirstControl), kFirstControl, LVN_ENDLABELEDITW},
                         .item = {.iItem = 1, .pszText = label}};
      kept.push_back(SendMessageW(dialog.Window(), WM_NOTIFY, kFirstControl, reinterpret_cast<LPARAM>(&edit)));
    }
    Command(dialog, IDOK);
  });
  const std::string body =
      "DialogProcOptions(h, 21, 1)\nIf event == 0 Then Return -1\nEcho('[' : data : ']')\n"
      "If data == 'no' Then DialogControlSet(h, 'v', 25, 1)\nReturn -2";
  const std::vector<std::string> controls = {"REPORTVIEW,v,rows,DEFAULT,DEFAULT,1,67108864" + kPlain,
                                             "PUSHBUTTON,ok,DEFAULT,x,1,2,32" + kPlain};
  EXPECT_EQ(host.Transcript("rows = 'a' : @TAB : 'b'\nrows = Arrayize(rows, @TAB)\n" + Procedure("D", body) +
                            Define("D", controls) + "Echo(Dialog('D'))"),
            "[new]\n[no]\n[b]\n1\n");
  EXPECT_EQ(kept, (std::vector<LRESULT>{TRUE, FALSE, TRUE}));
}

TEST(ScriptDialog, AControlsContextMenuOpensWithEvent16) {
  TestHost host;
  host.DriveDialogs();
  const DialogDriver user([](DialogDriver& screen) {
    const DrivenDialog dialog = screen.Await("D");
    const auto menuShown = [] {
      const HWND menu = FindWindowW(L"#32768", nullptr);
      return menu && IsWindowVisible(menu);
    };
    PostMessageW(dialog.Window(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(dialog.Control(kFirstControl + 1)),
                 -1);  // after the item
    DialogDriver::WaitUntil(menuShown, "the context menu");
    PostMessageW(dialog.Window(), WM_CANCELMODE, 0, 0);
    DialogDriver::WaitUntil([&] { return !menuShown(); }, "the menu to close");
    Command(dialog, IDOK);
  });
  const std::string body = "DialogProcOptions(h, 16, 1)\nIf event == 0 Then Return -1\nEcho(event : name)\nReturn -1";
  const std::vector<std::string> controls = {"ITEMBOX,list,items,DEFAULT,DEFAULT,1,0" + kPlain,
                                             "MENUITEM,pick,list,Pick,DEFAULT,1,0",
                                             "PUSHBUTTON,ok,DEFAULT,x,1,2,32" + kPlain};
  EXPECT_EQ(host.Transcript("items = ''\n" + Procedure("D", body) + Define("D", controls) + "Echo(Dialog('D'))"),
            "16list\n1\n");
}

TEST(ScriptDialog, TheHostsDialogFunctionCanTakeOverTheBuiltin) {
  TestHost lacking;
  lacking.engine->Service(ORN_SERVICE_SET_DIALOG_HOOK, nullptr, nullptr, 1);
  const RunResult run = lacking.Run("Echo(Dialog('Order'))");
  EXPECT_EQ(run.output + run.boxes.at(0).text, "0\nDialog not found in parent table");

  TestHost host;
  host.DriveDialogs();
  host.Define(
      "dialog", {.kind = ORN_KIND_FUNCTION, .argumentTypes = ORN_ARG_ANY, .counts = ORN_COUNTS(0, 5)},
      [](const HostCall& call) { return call.Answer({.flags = ORN_STRING, .pointer = call.arguments[0].pointer}); });
  EXPECT_EQ(host.Transcript("Echo(Dialog('Order'))"), "error 3219");
  host.engine->Service(ORN_SERVICE_SET_DIALOG_HOOK, nullptr, nullptr, 1);
  EXPECT_EQ(host.Transcript("Echo(Dialog('Order'))"), "Order\n");
}

TEST(ScriptDialog, PastingIntoASpinnerKeepsTheClipboard) {
  TestHost host;
  host.DriveDialogs();
  const DialogDriver user([](DialogDriver& screen) {
    const DrivenDialog dialog = screen.Await("D");
    dialog.Send(kFirstControl, EM_SETSEL, 0, -1);
    dialog.Send(kFirstControl, WM_PASTE);
  });
  const std::string body = "DialogProcOptions(h, 10, 1)\nIf event == 0 Then Return -1\nReturn 1";
  EXPECT_EQ(host.Transcript(Procedure("D", body) + Define("D", {"SPINNER,s,spin,DEFAULT,DEFAULT,1,0" + kPlain}) +
                            "spin = '1|10'\nClipPut(' 7 ')\nDialog('D')\nEcho(spin : '[' : ClipGet() : ']')"),
            "7[ 7 ]\n");
}

template <class Handle>
std::vector<Handle> made;

// Stands in for a function that creates something, and notes what it creates.
template <auto Create, class... Arguments>
auto WINAPI Noted(Arguments... arguments) {
  const auto handle = Create(arguments...);
  return made<std::remove_const_t<decltype(handle)>>.emplace_back(handle);
}

template <class Handle>
void ExpectAllGone(auto exists) {
  EXPECT_FALSE(made<Handle>.empty());
  for (const Handle handle : std::exchange(made<Handle>, {})) EXPECT_TRUE(handle && !exists(handle));
}

std::vector<HGDIOBJ> textFonts;

int WINAPI NoteTextFont(HDC context, const wchar_t* text, int length, RECT* area, UINT format) {
  textFonts.push_back(GetCurrentObject(context, OBJ_FONT));
  return DrawTextW(context, text, length, area, format);
}

// They get no WM_SETFONT, so a picture without a bitmap would write in the system font.
TEST(ScriptDialog, PicturesAndPushButtonsDrawTheirTextsInTheirFonts) {
  const ImportPatch drawing("DrawTextW", NoteTextFont);
  TestHost host;
  host.DriveDialogs();
  const DialogDriver user([](DialogDriver& screen) {
    const DrivenDialog dialog = screen.Await("D");
    for (const int id : {kFirstControl, kFirstControl + 1}) {
      RedrawWindow(dialog.Control(id), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    dialog.Close(kFirstControl + 1);
  });
  const std::string definition = Define(
      "D", {"PICTURE,p,DEFAULT,Picture text,DEFAULT,1,0" + kPlain, "PUSHBUTTON,c,DEFAULT,Cancel,0,2,0" + kPlain});
  EXPECT_EQ(host.Run(definition + "Dialog('D')").error, 9999);
  EXPECT_GE(textFonts.size(), 2u);
  for (const HGDIOBJ font : textFonts) EXPECT_EQ(font, GetStockObject(DEFAULT_GUI_FONT));
}

TEST(ScriptDialog, FontsBrushesBitmapsAndMenusGoWithTheDialog) {
  const ImportPatch fonts("CreateFontIndirectW", Noted<CreateFontIndirectW, const LOGFONTW*>);
  const ImportPatch brushes("CreateSolidBrush", Noted<CreateSolidBrush, COLORREF>);
  const ImportPatch bitmaps("LoadImageW", Noted<LoadImageW, HINSTANCE, const wchar_t*, UINT, int, int, UINT>);
  const ImportPatch bars("CreateMenu", Noted<CreateMenu>);
  const ImportPatch popups("CreatePopupMenu", Noted<CreatePopupMenu>);
  const std::string dialog = R"(
      bytes = BinaryAlloc(58)
      BinaryPokeHex(bytes, 0, '424D3A000000000000003600000028000000010000000100000001001800')
      BinaryEodSet(bytes, 58)
      BinaryWrite(bytes, 'dot.bmp')
  )" + Define("D", {"STATICTEXT,text,DEFAULT,x,DEFAULT,1,0,Arial|6656|70|34,1|2|3,4|5|6",
                    "PICTURE,picture,DEFAULT,x,DEFAULT,2,0,DEFAULT,DEFAULT,dot.bmp", "MENUBAR,bar",
                    "MENUITEM,top,bar,Top,DEFAULT,1,0", "MENUITEM,item,top,Item,DEFAULT,1,0",
                    "MENUITEM,context,text,Context,DEFAULT,1,0"});
  const std::string replace =
      "DialogControlSet(h, 'text', 11, '7|8|9')\nDialogControlSet(h, 'picture', 12, 'dot.bmp')\n";
  for (const auto& [ending, error] : {std::pair("Return 1", 0), std::pair("x = 1 / 0", 3062)}) {
    TestHost host;
    host.DriveDialogs();
    EXPECT_EQ(host.Run(Procedure("D", replace + ending) + dialog + "Dialog('D')").error, error);
    ExpectAllGone<HFONT>(GetObjectType);
    ExpectAllGone<HBRUSH>(GetObjectType);
    ExpectAllGone<HANDLE>(GetObjectType);
    ExpectAllGone<HMENU>(IsMenu);
  }
}

}  // namespace
