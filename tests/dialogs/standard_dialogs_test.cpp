// The standard dialogs, DialogBox and the Dialog formats 4.0 and 5.0, opened for real and answered by a driver.
#include <gtest/gtest.h>
#include <shlobj.h>
// after the Windows headers
#include <commdlg.h>
#include <dlgs.h>

#include "base/owners.h"
#include "base/paths.h"
#include "core/bds.h"
#include "orn/encoded_script.h"
#include "resources/prompts_ids.h"
#include "support/dialog_driver.h"
#include "support/import_patch.h"
#include "support/sandbox.h"
#include "support/test_host.h"

namespace {

using namespace std::literals;
using Step = std::function<void(const DrivenDialog&)>;

constexpr int kField = 100;  // the id of a dialog's first field

class StandardDialogs : public testing::Test {
 protected:
  // Runs the script, does `step` in the dialog with that title and then closes it with the button, if one is given.
  std::string Answer(std::string_view script, const Step& step = {}, int button = IDOK, const char* title = "Title") {
    const DialogDriver user([&](DialogDriver& screen) {
      const DrivenDialog dialog = screen.Await(title);
      if (step) step(dialog);
      if (button) dialog.Close(button);
    });
    return host.Transcript(script);
  }

  static Step Type(int id, const std::string& text) {
    return [=](const DrivenDialog& dialog) { dialog.SetText(id, text); };
  }
  static std::string Here() { return Narrow(CurrentDirectory()) + "\\"; }

  void SetUp() override { host.DriveDialogs(); }

  ScratchFolder folder;
  TestHost host;
};

void Notify(const DrivenDialog& dialog, int id, int code) {
  SendMessageW(dialog.Window(), WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(dialog.Control(id)));
}

void Choose(const DrivenDialog& dialog, int id, const wchar_t* item, int code = LBN_SELCHANGE) {
  dialog.Send(id, LB_SETCURSEL, dialog.Send(id, LB_FINDSTRINGEXACT, -1, reinterpret_cast<LPARAM>(item)));
  Notify(dialog, id, code);
}

Step TypeInFirstBox(const std::wstring& text) {
  return [text](const DrivenDialog& dialog) {
    const auto visit = [](HWND control, LPARAM typed) -> BOOL {
      wchar_t kind[16] = {};
      GetClassNameW(control, kind, std::size(kind));
      if (!EqualsNoCase(kind, L"Edit") || !IsWindowVisible(control)) return TRUE;
      SendMessageW(control, WM_SETTEXT, 0, typed);
      return FALSE;
    };
    EnumChildWindows(dialog.Window(), visit, reinterpret_cast<LPARAM>(text.c_str()));
  };
}

TEST_F(StandardDialogs, EachCanBeCancelled) {
  WriteTestFile("a.txt", "[v#  ]");
  for (const char* script :
       {"AskLine('Title', '', '')", "AskPassword('Title', '')", "AskTextBox('Title', '', '', 0, 0)",
        "TextSelect('Title', 'a', '')", "TextBox('Title', 'a.txt')", "DialogBox('Title', 'a.txt')",
        "AskFileName('Title', '', '', '', 1)", "AskFileName('Title', '', '', '', 100)"}) {
    EXPECT_EQ(Answer(script, {}, IDCANCEL), "error 9999") << script;
  }
  for (const char* script : {"AskColor('', '', 0)", "AskFont(0, 0, '', 0)", "AskDirectory('', '', '', '', 0)"}) {
    EXPECT_EQ(Answer(script, {}, IDCANCEL, ""), "error 9999") << script;
  }
}

TEST_F(StandardDialogs, Questions) {
  host.ShowDialogs();
  EXPECT_EQ(Answer("Echo(AskYesNo('Title', 'Sure?'))", {}, IDYES), "1\n");
  EXPECT_EQ(Answer("Echo(AskYesNo('Title', 'Sure?'))", {}, IDNO), "0\n");
  EXPECT_EQ(Answer("Echo(AskYesNo('Title', 'Sure?'))", {}, IDCANCEL), "error 9999");
  EXPECT_EQ(Answer("Echo(Pause('Title', 'Ready?'))"), "1\n");
  EXPECT_EQ(Answer("Echo(Pause('Title', 'Ready?'))", {}, IDCANCEL), "error 9999");
}

TEST_F(StandardDialogs, LinesAndTheirFormats) {
  const auto first = [](const DrivenDialog& dialog) {
    EXPECT_EQ(dialog.Text(IDC_PROMPT) + dialog.Text(IDOK) + dialog.Text(IDCANCEL), "Your name?Go&Cancel");
  };
  EXPECT_EQ(Answer("ButtonNames('Go', '')\nx = AskLine('Title', 'Your name?', 'Ada')\nEcho(x : VarType(x))", first),
            "Ada2\n");
  EXPECT_EQ(Answer("x = AskLine('Title', '', '', 1)\nEcho(x : VarType(x))", Type(IDC_ANSWER, "Ж")), "Ж128\n");
  EXPECT_EQ(Answer("Echo(AskLine('Title', '', '', 2))", Type(IDC_ANSWER, "AЖ")), "41001604\n");
  EXPECT_EQ(Answer("Echo(AskLine('Title', '', '', 3))", Type(IDC_ANSWER, "AЖ")), "41003F00\n");
  // Format 3 shows the bytes of 8-bit text, and a 16-bit default keeps its characters.
  EXPECT_EQ(Answer("Echo(AskLine('Title', '', 'A' : Num2Char(128) : 'z', 3))"), "410080007A00\n");
  EXPECT_EQ(Answer("Echo(AskLine('Title', '', ChrHexToUnicode('16044100'), 3))"), "16044100\n");
  EXPECT_EQ(Answer("Echo(StrLen(AskLine('Title', '', StrFill('x', 3000), 3)))"), "8196\n");
  const auto secret = [](const DrivenDialog& dialog) {
    EXPECT_NE(dialog.Send(IDC_ANSWER, EM_GETPASSWORDCHAR), 0);
    dialog.SetText(IDC_ANSWER, "sesame");
  };
  EXPECT_EQ(Answer("Echo(AskPassword('Title', 'Password:'))", secret), "sesame\n");
}

TEST_F(StandardDialogs, ADialogThatCannotOpenIsAnError) {
  const ImportPatch refuse("DialogBoxParamW", +[]() -> INT_PTR { return -1; });
  EXPECT_EQ(host.Transcript("AskLine('t', '', '')"), "error 3104");
  EXPECT_EQ(host.Transcript("TextSelect('t', 'a', '')"), "error 3104");
  EXPECT_EQ(host.Transcript("Echo(Display(1, 't', '') : About())"), "01\n");
}

TEST_F(StandardDialogs, AProtectedScriptAsksForItsCode) {
  std::string body = "Echo('opened')";
  const std::string header =
      Format(ORN_ENCODED_HEADER_FORMAT, ORN_FORM_PROTECTED, OrnCheckValue(body.data(), body.size()));
  OrnTransformBody(body.data(), body.size(), "key", 3, 1);
  WriteTestFile("locked.qxc", header + body);
  const auto enter = [](const DrivenDialog& dialog) {
    EXPECT_EQ(dialog.Text(IDC_PROMPT), "Authorization Code?");
    dialog.SetText(IDC_ANSWER, "key");
  };
  EXPECT_EQ(Answer("Call('locked.qxc', '')", enter, IDOK, ""), "opened\n");
  EXPECT_TRUE(Answer("Call('locked.qxc', '')", Type(IDC_ANSWER, "other"), IDOK, "").starts_with("error"));
}

TEST_F(StandardDialogs, TextBoxTakesItsRectangleAndCaret) {
  const auto look = [](const DrivenDialog& dialog) {
    RECT frame, button;
    GetWindowRect(dialog.Window(), &frame);
    GetWindowRect(dialog.Control(IDOK), &button);
    EXPECT_EQ(frame.right, GetSystemMetrics(SM_CXSCREEN) * 7 / 10);
    EXPECT_LT(frame.bottom - button.bottom, 30);
    EXPECT_TRUE(GetWindowLongW(dialog.Control(IDC_ANSWER), GWL_STYLE) & ES_AUTOHSCROLL);
    DialogDriver::WaitUntil([&] { return dialog.Send(IDC_ANSWER, EM_GETSEL) == MAKELONG(5, 5); }, "the caret");
    dialog.SetText(IDC_ANSWER, std::string(5000, 'x'));
  };
  EXPECT_EQ(
      Answer("IntControl(63, 100, 100, 700, 700)\nEcho(StrLen(AskTextBox('Title', 'Notes', 'Hello', 3, 0)))", look),
      "5000\n");
  EXPECT_EQ(host.Bds()->settings.stdDialogRect.right, 0);
}

void PressAKey(const DrivenDialog& dialog) {
  GUITHREADINFO thread{.cbSize = sizeof thread};
  GetGUIThreadInfo(GetWindowThreadProcessId(dialog.Window(), nullptr), &thread);
  PostMessageW(thread.hwndFocus, WM_KEYDOWN, 'X', 0);
}

TEST_F(StandardDialogs, DisplayAndAbout) {
  EXPECT_EQ(Answer("Echo(Display(600, 'Title', 'Copying files' : @CRLF : 'Please wait'))", PressAKey, 0), "1\n");
  const DWORD start = GetTickCount();
  EXPECT_EQ(host.Transcript("Echo(Display(-1, 'Title', ''))"), "0\n");
  EXPECT_GE(GetTickCount() - start, 900u);

  EXPECT_EQ(DoDllAbout(host.Bds(), nullptr, ORN_ABOUT_SET_TEXTS, "Host 2.0", "", "", "Made for testing"), 0);
  EXPECT_EQ(DoDllAbout(host.Bds(), nullptr, 7, "other", "", "", "other"), 0);
  const auto read = [](const DrivenDialog& box) {
    EXPECT_EQ(box.Text(IDC_ABOUT_VERSION) + box.Text(IDC_ABOUT_NOTICE), "Host 2.0Made for testing");
    EXPECT_TRUE(box.Text(IDC_ABOUT_ENGINE).ends_with(" using QXDMC64I"));
    PressAKey(box);
  };
  EXPECT_EQ(Answer("Echo(About())", read, 0, "ORN About Box"), "1\n");
}

TEST_F(StandardDialogs, ListsShowTheirLines) {
  WriteTestFile("plain.txt", "pear\r\n\r\napple");
  WriteTestFile("big.txt", "\xFE\xFF\x04\x16\0\n\0b"sv);
  const struct {
    const char* script;
    std::vector<std::string> lines;
    int lineLimit = -2;
  } cases[] = {
      {"ItemSelect('Title', 'b|a|c|', '|')", {"a", "b", "c"}},
      {"TextSelect('Title', 'b' : @TAB : @TAB : 'a', '')", {"b", "", "a"}},
      {"TextSelect('Title', StrFill('x', 3000) : '|z', '|')", {std::string(2047, 'x'), "z"}},
      {"TextBoxSort('Title', 'plain.txt')", {"", "apple", "pear"}},
      {"TextBox('Title', 'none.txt')", {"Error opening/finding file:", "none.txt"}},
      {"AskFileText('Title', 'big.txt', @UNSORTED, @SINGLE)", {"Ж", "b"}},
      {"TextBox('Title', 'plain.txt')", {"pea", "", "app"}, 6},
      {"TextBox('Title', 'plain.txt')", {"pear", "", "apple"}, 2},
  };
  for (const auto& row : cases) {
    host.Bds()->settings.fileReadBufferSize = row.lineLimit;
    const auto look = [&](const DrivenDialog& list) { EXPECT_EQ(list.Items(IDC_ITEMS), row.lines) << row.script; };
    EXPECT_EQ(Answer(row.script, look), "");
  }
}

TEST_F(StandardDialogs, ListSelections) {
  const auto pickTwo = [](const DrivenDialog& list) {
    EXPECT_FALSE(list.IsEnabled(IDOK));
    for (const int row : {2, 1}) list.Send(IDC_ITEMS, LB_SETSEL, TRUE, row);
    Notify(list, IDC_ITEMS, LBN_SELCHANGE);
    EXPECT_TRUE(list.IsEnabled(IDOK));
  };
  EXPECT_EQ(Answer("Echo(AskItemList('Title', 'fig|date|apple', '|', @SORTED, @MULTIPLE, 1))", pickTwo), "date|fig\n");
  const auto doubleClick = [](const DrivenDialog& list) { Choose(list, IDC_ITEMS, L"b", LBN_DBLCLK); };
  EXPECT_EQ(Answer("Echo(ItemSelect('Title', 'a b', ' '))", doubleClick, 0), "b\n");
}

TEST_F(StandardDialogs, ColorsAndFonts) {
  EXPECT_EQ(Answer("Echo(AskColor('#ff8000', '', 1))", {}, IDOK, ""), "255|128|0\n");
  const auto pickFont = [](const DrivenDialog& dialog) {
    dialog.Send(cmb1, CB_SETCURSEL, 0);
    Notify(dialog, cmb1, CBN_SELCHANGE);
  };
  EXPECT_EQ(Answer("Echo(ItemExtract(3, AskFont(0, 0, '', 0), @TAB))", pickFont, IDOK, ""), "#000000\n");

  // Each stand-in changes what it was given, which shows what the last call has stored. The prefix may hold what an
  // earlier test stored under the same name.
  RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Quorvane\\k");
  const ImportPatch color(
      "ChooseColorA", +[](CHOOSECOLORA* request) -> BOOL {
        request->rgbResult = --request->lpCustColors[15];
        return TRUE;
      });
  EXPECT_EQ(host.Transcript("Echo(AskColor('', 'k', 0) : AskColor('', 'k', 0) : AskColor('', '', 0))"),
            "#FEFFFF#FDFFFF#FEFFFF\n");
  const ImportPatch font(
      "ChooseFontA", +[](CHOOSEFONTA* request) -> BOOL {
        request->iPointSize = static_cast<int>(strnlen(request->lpLogFont->lfFaceName, LF_FACESIZE));
        std::ranges::fill(request->lpLogFont->lfFaceName, 'f');
        --request->lpLogFont->lfHeight;
        ++request->rgbColors;
        return TRUE;
      });
  EXPECT_EQ(host.Transcript("AskFont(0, 0, 'k', 0)\nEcho(AskFont(0, 0, 'k', 0))"),
            "-2|0|0|0|0|0|0|0|0|0|0|0|0|" + std::string(32, 'f') + "\t31\t#020000\t0\n");
}

TEST_F(StandardDialogs, FileNames) {
  WriteTestFile("sub/a.txt", "");
  WriteTestFile("sub/b.txt", "");
  const std::string sub = Here() + "sub\\";
  const auto ask = [&](int flag, const wchar_t* typed) {
    return Answer(Format("Echo(AskFileName('Title', '%s', 'Text|*.txt|', '', %d))", sub.c_str(), flag),
                  TypeInFirstBox(typed));
  };
  for (const int base : {0, 100}) {
    EXPECT_EQ(ask(base + 1, L"a.txt"), sub + "a.txt\n");
    EXPECT_EQ(ask(base + 2, L"\"a.txt\" \"b.txt\""), sub + "a.txt\t" + sub + "b.txt\n");
    EXPECT_EQ(ask(base + 3, L"b.txt"), sub + "b.txt\n");
  }
}

int attempts = 0;

TEST_F(StandardDialogs, ARefusedDefaultNameIsTriedOnlyOnce) {
  const ImportPatch refuse(
      "GetOpenFileNameW", +[](OPENFILENAMEW* request) -> BOOL {
        EXPECT_STREQ(request->lpstrFile, attempts++ == 0 ? L"<" : L"");
        return FALSE;
      });
  const ImportPatch reason("CommDlgExtendedError", +[]() -> DWORD { return FNERR_INVALIDFILENAME; });
  EXPECT_EQ(host.Transcript("AskFileName('t', '', '', '<', 2)"), "error 1337");
  EXPECT_EQ(attempts, 2);
}

// A step that fails before Show keeps its error, and the user sees no half-made dialog (which would hang this test).
TEST_F(StandardDialogs, TheItemDialogOpensOnlyWhenEveryStepBeforeItWorked) {
  {
    const ImportPatch folder(
        "SHCreateItemFromIDList", +[](PCIDLIST_ABSOLUTE, REFIID, void**) -> HRESULT { return E_OUTOFMEMORY; });
    EXPECT_EQ(host.Transcript("AskFileName('Title', '', '', '', 101)"), "error 1513");
  }
  const ImportPatch create(
      "CoCreateInstance", +[](REFCLSID, IUnknown*, DWORD, REFIID, void**) -> HRESULT { return REGDB_E_CLASSNOTREG; });
  EXPECT_EQ(host.Transcript("AskFileName('Title', '', '', '', 100)"), "error 1337");
}

const wchar_t* typedFolder = nullptr;

TEST_F(StandardDialogs, Folders) {
  WriteTestFile("sub/a.txt", "");
  {
    // A folder last read before it was last changed gets a new access time when it is next read.
    const UniqueHandle here(CreateFileW(L".", FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    const FILETIME longAgo{.dwLowDateTime = 0, .dwHighDateTime = 0x01C00000};
    ASSERT_TRUE(SetFileTime(here.Get(), nullptr, &longAgo, nullptr));
  }
  const std::string script = "Echo(AskDirectory('Where to?', '', DirGet() : 'sub\\', 'Title', 3))";
  // Wine's browser can be shown before it has moved to the start folder, which its status line then names.
  const auto atStart = [](const DrivenDialog& browser) {
    const auto showsStart = [&] {
      for (HWND child = nullptr; (child = FindWindowExW(browser.Window(), child, nullptr, nullptr));) {
        wchar_t text[MAX_PATH] = {};
        GetWindowTextW(child, text, MAX_PATH);
        if (std::wstring_view(text).ends_with(L"\\sub")) return true;
      }
      return false;
    };
    DialogDriver::WaitUntil(showsStart, "the browser at its start folder");
  };
  EXPECT_EQ(Answer("Echo(AskDirectory('Where to?', '', DirGet() : 'sub\\', '', 0))", atStart, IDOK, ""),
            Here() + "sub\\\n");

  // Wine's browser never reports a typed name. This one selects the current directory and then does.
  const ImportPatch browser(
      "SHBrowseForFolderW", +[](BROWSEINFOW* request) -> void* {
        const UniqueTaskMemory<ITEMIDLIST> here(ILCreateFromPathW(CurrentDirectory().c_str()));
        request->lpfn(nullptr, BFFM_SELCHANGED, reinterpret_cast<LPARAM>(here.Get()), request->lParam);
        attempts = request->lpfn(nullptr, BFFM_VALIDATEFAILEDW, reinterpret_cast<LPARAM>(typedFolder), request->lParam);
        return nullptr;
      });
  typedFolder = L".\\x\\..\\sub";
  EXPECT_EQ(host.Transcript(script), Here() + "sub\\\n");
  typedFolder = L"\\new";
  EXPECT_EQ(Answer(script, {}, IDYES), Here().substr(0, 2) + "\\new\\\n");
  EXPECT_EQ(Answer(script, {}, IDCANCEL), "error 9999");
  EXPECT_EQ(attempts, 0);
  Answer(script, {}, IDNO);
  EXPECT_EQ(attempts, 1) << "No keeps the browser open";
}

TEST_F(StandardDialogs, TemplateFields) {
  WriteTestFile("order.dlg",
                "Name:     [name#              ]\r\n"
                "Password: [PW_code#           ]\r\n"
                "Size:     [size^1Small] [size^2Large]\r\n"
                "          [wrap+YGift wrap    ]\r\n"
                "[Price:]  [price$" +
                    std::string(70, ' ') + std::string(30, '\n'));
  const auto fill = [](const DrivenDialog& form) {
    EXPECT_EQ(form.Text(kField) + form.Text(kField + 3) + form.Text(kField + 5) + form.Text(kField + 6),
              "AdaLargePrice:12");
    EXPECT_NE(form.Send(kField + 1, EM_GETPASSWORDCHAR), 0);
    EXPECT_TRUE(form.Send(kField + 2, BM_GETCHECK));
    form.SetText(kField + 1, "pin");
    form.Press(kField + 3);
    form.Press(kField + 4);
  };
  const std::string show = "Echo(DialogBox('Title', 'order.dlg') : name : pw_code : size : wrap)";
  EXPECT_EQ(Answer("name = 'Ada'\nprice = 12\n" + show, fill), "0Adapin2Y\n");
  EXPECT_EQ(Answer(show, [](const DrivenDialog& form) { form.Press(kField + 4); }), "0Adapin20\n");
  const auto closeBox = [](const DrivenDialog& form) {
    form.SetText(kField, "not stored");
    PostMessageW(form.Window(), WM_SYSCOMMAND, SC_CLOSE, 0);
  };
  EXPECT_EQ(Answer(show, closeBox, 0), "0Adapin20\n");
}

TEST_F(StandardDialogs, TemplateFileList) {
  WriteTestFile("sub/a.txt", "");
  WriteTestFile("sub/b.log", "");
  WriteTestFile("pick.dlg", "[f$          ]\n[f#          ]\n[f\\          ]\n[f\\          ]\n[f\\          ]");
  const auto browse = [](const DrivenDialog& form) {
    EXPECT_FALSE(form.Control(kField + 3));
    Choose(form, kField + 2, L"[sub]", LBN_DBLCLK);
    EXPECT_TRUE(form.Text(kField).ends_with("sub"));
    EXPECT_EQ(std::ranges::count(form.Items(kField + 2), "b.log"), 1);
    form.SetText(kField + 1, "*.txt");
    form.Press(IDOK);
    EXPECT_EQ(std::ranges::count(form.Items(kField + 2), "b.log"), 0);
    Choose(form, kField + 2, L"a.txt");
  };
  EXPECT_EQ(Answer("DialogBox('Title', 'pick.dlg')\nEcho(f : FileExist(f))", browse), "a.txt1\n");
}

constexpr char kOrderForm[] = R"(
dFormat = "KTRDLGED,5.0"
dCaption = "Title"
dX = 40
dY = 40
dWidth = 180
dHeight = 112
dNumControls = 11
d01 = `6,8,30,DEFAULT,STATICTEXT,DEFAULT,"Your name:"`
d02 = `40,6,60,DEFAULT,EDITBOX,name,"Doe, J."`
d03 = `6,22,40,DEFAULT,RADIOBUTTON,size,Small,1`
d04 = `6,36,40,DEFAULT,CHECKBOX,extras,Gift wrap,1`
d05 = `56,22,40,DEFAULT,RADIOBUTTON,size,Large,2`
d06 = `56,36,40,DEFAULT,CHECKBOX,extras,Card,4`
d07 = `108,6,64,76,ITEMBOX,fruit,DEFAULT`
d08 = `6,92,50,DEFAULT,PUSHBUTTON,DEFAULT,DEFAULT,1`
d09 = `64,92,50,DEFAULT,PUSHBUTTON,DEFAULT,"Later",200`
d10 = `122,92,50,DEFAULT,PUSHBUTTON,DEFAULT,DEFAULT,0`
d11 = `6,54,90,DEFAULT,VARYTEXT,note,"No note"`
)";

TEST_F(StandardDialogs, Version5Controls) {
  host.Run(kOrderForm);
  const auto fill = [](const DrivenDialog& form) {
    EXPECT_EQ(form.Text(kField + 3) + form.Text(kField + 10) + form.Text(IDOK) + form.Text(IDCANCEL),
              "GiftwrapNo note&OkStop");
    EXPECT_EQ(form.Items(kField + 6), (std::vector<std::string>{"pear", std::string(2046, 'x'), "fig"}));
    for (const int row : {1, 2}) form.Send(kField + 6, LB_SETSEL, TRUE, row);
    form.Press(kField + 4);
    form.Press(kField + 5);
  };
  EXPECT_EQ(Answer("ButtonNames('', 'Stop')\nextras = 3\nfruit = 'pear' : @TAB : StrFill('x', 3000) : @TAB : 'fig'\n"
                   "Echo(Dialog('d') : name : size : extras : ' ' : StrLen(fruit))",
                   fill, kField + 8),
            "-56Doe, J.25 2050\n");
  const auto undefined = [](const DrivenDialog& form) {
    EXPECT_EQ(form.Items(kField + 6), (std::vector<std::string>{"Error:", "fruit", "not defined."}));
    MoveWindow(form.Window(), 100, 120, 400, 300, FALSE);
  };
  EXPECT_EQ(Answer("Drop(fruit)\nEcho(Dialog('d'))", undefined), "1\n");
  const auto closeBox = [](const DrivenDialog& form) {
    RECT frame;
    GetWindowRect(form.Window(), &frame);
    EXPECT_NEAR(frame.left, 100, 2);  // it is kept in dialog units
    form.SetText(kField + 1, "closed");
    PostMessageW(form.Window(), WM_SYSCOMMAND, SC_CLOSE, 0);
  };
  EXPECT_EQ(Answer("dX = -1\nDialog('d')", closeBox, 0), "error 9999");
  EXPECT_EQ(Answer("Echo(name)\nIntControl(49, 1, 7, 0, 0)\nEcho(Dialog('d') : name)", closeBox, 0),
            "Doe, J.\n7closed\n");
}

TEST_F(StandardDialogs, Version5FileList) {
  host.Run(kOrderForm + "dNumControls = 1\nd01 = '4,4,90,90,FILELISTBOX,f,DEFAULT'"s);
  WriteTestFile("a.txt", "");
  const auto insist = [](const DrivenDialog& form) {
    form.Press(IDOK);
    Choose(form, kField, L"a.txt");
  };
  EXPECT_EQ(Answer("f = '*.txt'\nDialog('d')\nEcho(f)", insist), "a.txt\n");
  EXPECT_EQ(Answer("f = ''\nIntControl(4, 0, 0, 0, 0)\nDialog('d')\nEcho(f)"), "NOFILESELECTED\n");
}

std::wstring played;

TEST_F(StandardDialogs, PromptsAndNoticesHaveSoundsOfTheirOwn) {
  const ImportPatch sound(
      "sndPlaySoundW", +[](const wchar_t* name, UINT) -> BOOL { return played.append(name).push_back(' '), TRUE; });
  for (const std::wstring event : {L"SystemQuestion", L"SystemExclamation"}) {
    const std::wstring key = L"AppEvents\\Schemes\\Apps\\.Default\\" + event + L"\\.Current";
    ASSERT_EQ(RegSetValueW(HKEY_CURRENT_USER, key.c_str(), REG_SZ, L"x.wav", 0), ERROR_SUCCESS);
  }
  host.ShowDialogs();  // the log mode is silent
  EXPECT_EQ(Answer("AskLine('Title', '', '')", {}, IDCANCEL), "error 9999");
  EXPECT_EQ(played, L"");
  EXPECT_EQ(Answer("Sounds(1)\nAskLine('Title', '', '')", {}, IDCANCEL), "error 9999");
  EXPECT_EQ(host.Transcript("Sounds(1)\nDisplay(-1, 't', '')"), "");
  EXPECT_EQ(played, L"SystemQuestion SystemExclamation ");
}

// Any host in log mode: nothing waits for an answer. Each dialog logs one line that names it and ends as Cancel.
TEST(LogMode, EndsEachDialogAsCancelWithALineThatNamesIt) {
  ScratchFolder folder;
  WriteTestFile("a.txt", "[v#  ]");
  bool ended = false;
  const DialogDriver watchdog(
      [&](DialogDriver&) { DialogDriver::WaitUntil([&] { return ended; }, "the runs to end"); });
  const struct {
    const char* script;
    const char* transcript;
    const char* logged;
  } cases[] = {
      {"AskLine('Name', '', '')", "error 9999", "AskLine \"Name\""},
      {"AskTextBox('Notes', '', '', 0, 0)\n:CANCEL\nEcho(1)", "1\n", "AskTextBox \"Notes\""},
      {"AskItemList('Pick', 'a|b', '|', @UNSORTED, @SINGLE, @FALSE)", "error 9999", "AskItemList \"Pick\""},
      {"TextBox('File', 'a.txt')", "error 9999", "TextBox \"File\""},
      {"DialogBox('Form', 'a.txt')", "error 9999", "DialogBox \"Form\""},
      {"AskFileName('Open', '', '', '', 1)", "error 9999", "AskFileName \"Open\""},
      {"AskDirectory('Where', '', '', '', 0)", "error 9999", "AskDirectory \"Where\""},
      {"AskColor('#000000', '', 0)", "error 9999", "AskColor"},
      {"Echo(AskYesNo('Sure', 'Go on?'))", "error 9999", "AskYesNo \"Sure\""},
      {"Pause('Wait', 'for me')", "error 9999", "Pause \"Wait\""},
      {"About()\nEcho(2)", "2\n", "About"},
  };
  for (const auto& [script, transcript, logged] : cases) {
    TestHost host;
    const RunResult result = host.Run(script);
    EXPECT_EQ(result.error == 0 ? result.output : result.output + "error " + std::to_string(result.error), transcript)
        << script;
    ASSERT_FALSE(result.boxes.empty()) << script;
    EXPECT_EQ(result.boxes.front().caption, std::string(logged) + ": cancelled, no one to answer") << script;
    EXPECT_EQ(result.boxes.front().text, "") << script;
  }
  ended = true;
}

TEST_F(StandardDialogs, AnExitRequestTakesTheWindowAway) {
  host.Run(kOrderForm);
  HWND window = nullptr;
  const auto stop = [&](const DrivenDialog& form) {
    window = form.Window();
    form.SetText(kField + 1, "not stored");
    host.Bds()->run.exitRequested = true;
    PostMessageW(window, WM_NULL, 0, 0);
  };
  EXPECT_EQ(Answer("name = 'Ada'\nDialog('d')\nEcho('went on')", stop, 0).find("went on"), std::string::npos);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(host.Transcript("Echo(name)"), "Ada\n");
}

}  // namespace
