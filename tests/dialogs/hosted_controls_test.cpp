// COM controls in script dialogs: the system's web browser, and a windowless control that logs what it is told.
#include <exdisp.h>
#include <gtest/gtest.h>
#include <mshtmhst.h>
#include <olectl.h>

#include "automation/variants.h"
#include "base/com_ptr.h"
#include "base/text.h"
#include "slot_objects.h"
#include "support/sandbox.h"
#include "support/test_host.h"

namespace {

constexpr const char* kLampClass = "{5b1f0c3e-77a2-4d09-8e41-c2a96d30f718}";
constexpr int kControlId = 100, kButtonId = 101, kLabelId = 102;

// The one windowless control that exists at a time.
struct Lamp {
  std::string log;
  ComPtr<IOleClientSite> site;
  HRESULT activation = S_OK;
  COLORREF drawnOver = 0;
  LONG width = 0;
}* lamp;

HRESULT Note(const std::string& entry) {
  lamp->log += entry + ';';
  return S_OK;
}

template <class Interface>
ComPtr<Interface> Site() {
  return ComPtr<Interface>::Query(lamp->site.Get());
}

HRESULT DoVerb(Face*, LONG verb) {
  if (verb == OLEIVERB_UIACTIVATE) return Site<IOleInPlaceSite>()->OnUIActivate();
  Site<IOleInPlaceSiteEx>()->OnInPlaceActivateEx(nullptr, ACTIVATE_WINDOWLESS);
  return lamp->activation;
}

HRESULT Draw(Face*, DWORD, LONG, void*, void*, HDC, HDC context) {
  lamp->drawnOver = GetPixel(context, 1, 1);
  return S_OK;
}

HRESULT OnWindowMessage(Face*, UINT message, WPARAM, LPARAM, LRESULT* result) {
  return message == WM_LBUTTONDOWN || message == WM_CHAR ? Put(result, 77) : S_FALSE;
}

// Only its left edge is solid.
HRESULT QueryHitPoint(Face*, DWORD, RECT*, POINT point, LONG, DWORD* hit) {
  return Put(hit, point.x < 10 ? HITRESULT_HIT : HITRESULT_TRANSPARENT);
}

Object* MakeLamp() {
  const auto accept = [](Face*) { return S_OK; };
  const auto refuse = [](Face*) { return E_NOTIMPL; };
  const auto setSite = [](Face*, IOleClientSite* site) { return Put(&lamp->site, ComPtr(site)); };
  const auto close = [](Face*) { return Note("close"); };
  const auto place = [](Face*, RECT* position) { return Put(&lamp->width, position->right); };
  const auto ambientChanged = [](Face*, DISPID id) { return Note(Format("ambient %ld", id)); };
  const auto freeze = [](Face*, BOOL frozen) { return Note(frozen ? "freeze" : "thaw"); };
  return (new Object)
      ->Add(
          L"00000112-0000-0000-c000-000000000046",  // IOleObject
          {{3, setSite}, {5, refuse}, {6, close}, {11, DoVerb}, {17, accept}, {18, refuse}, {19, refuse}, {22, accept}})
      ->Add(L"3af24292-0c96-11ce-a0cf-00aa00600ab8", {{3, Draw}, {7, accept}, {12, QueryHitPoint}})  // IViewObjectEx
      ->Add(L"1c2056cc-5ef4-101b-8bc8-00aa003e3b29", {{7, place}, {9, OnWindowMessage}})   // its windowless side
      ->Add(L"b196b288-bab4-101a-b69c-00aa00341d07", {{5, ambientChanged}, {6, freeze}});  // IOleControl
}

Object* MakeLampFactory() {
  const auto create = [](Face*, void*, REFIID, IUnknown** made) { return Give(made, MakeLamp()); };
  const auto createLicensed = [](Face*, void*, void*, REFIID, BSTR key, IUnknown** made) {
    Note(Narrow(key));
    return Give(made, MakeLamp());
  };
  return (new Object)
      ->Add(L"00000001-0000-0000-c000-000000000046", {{3, create}})
      ->Add(L"b196b28f-bab4-101a-b69c-00aa00341d07", {{7, createLicensed}});
}

// As "type=value".
std::string Call(IDispatch& object, DISPID id) {
  DISPPARAMS none{};
  Variant answer, text;
  object.Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &answer, nullptr, nullptr);
  VariantChangeType(&text, &answer, 0, VT_BSTR);
  return Format("%d=", answer.vt) + Narrow(CText(text.bstrVal));
}

class HostedControls : public testing::Test {
 protected:
  void SetUp() override {
    lamp = &lamp_;
    test = this;
    OleInitialize(nullptr);
    CLSID id;
    CLSIDFromString(Widen(kLampClass).c_str(), &id);
    const auto factory = ComPtr<IUnknown>::Adopt(MakeLampFactory()->Unknown());
    CoRegisterClassObject(id, factory.Get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &registration_);
  }

  void TearDown() override {
    CoRevokeClassObject(registration_);
    OleUninitialize();
    EXPECT_EQ(Object::live, 0);
    EXPECT_FALSE(lamp_.site);
    MSG quit;
    EXPECT_FALSE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  }

  // Shows a dialog with the control "it". `steps` run on its thread, outside its procedure, and then it is closed.
  std::string Show(const std::string& text, const std::string& licenseKey, const std::string& atStart,
                   const std::string& atEvent = {}, std::function<void(HWND)> steps = {}) {
    steps_ = std::move(steps);
    const Owned<HHOOK, UnhookWindowsHookEx> hook(
        SetWindowsHookExW(WH_CALLWNDPROC, Watch, nullptr, GetCurrentThreadId()));
    TestHost host;
    host.DriveDialogs();
    return host.Transcript(
        "#DefineSubRoutine Proc(dlg, event, name, info, data)\nIf event == 0\n" + atStart + "\nElseIf event == 14\n" +
        atEvent +
        "\nEndIf\nReturn -1\n#EndSubRoutine\n"
        "dFormat = `KTRDLGED,6.2`\ndCaption = `Hosting`\ndX = 10\ndY = 10\ndWidth = 200\ndHeight = 120\n"
        "dNumControls = 3\ndProcedure = `Proc`\ndFont = `DEFAULT`\ndTextColor = `DEFAULT`\n"
        "dBackground = `DEFAULT,DEFAULT`\ndConfig = 0\n"
        "d001 = `5,5,190,90,COMCONTROL,\"it\"," +
        licenseKey + ",\"" + text +
        "\",DEFAULT,1,DEFAULT,\"Tahoma|4096|40|34\",DEFAULT,\"1|2|3\"`\n"
        "d002 = `5,100,40,12,PUSHBUTTON,\"ok\",DEFAULT,\"OK\",1,2,DEFAULT,DEFAULT,DEFAULT,DEFAULT`\n"
        "d003 = "
        "`60,100,40,12,STATICTEXT,\"same\",DEFAULT,\"Font\",DEFAULT,3,DEFAULT,\"Tahoma|4096|40|34\",DEFAULT,DEFAULT`\n"
        "Echo(Dialog('d'))");
  }

 private:
  static LRESULT CALLBACK Watch(int code, WPARAM wParam, LPARAM lParam) {
    const auto& sent = *reinterpret_cast<CWPSTRUCT*>(lParam);
    if (test->steps_ && sent.message == WM_SHOWWINDOW && sent.wParam && sent.hwnd == FindWindowW(nullptr, L"Hosting")) {
      SetTimer(sent.hwnd, WM_APP, USER_TIMER_MINIMUM, RunSteps);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }

  static void CALLBACK RunSteps(HWND dialog, UINT, UINT_PTR timer, DWORD) {
    KillTimer(dialog, timer);
    test->steps_(GetDlgItem(dialog, kControlId));
    PostMessageW(dialog, WM_COMMAND, kButtonId, reinterpret_cast<LPARAM>(GetDlgItem(dialog, kButtonId)));
  }

  static inline HostedControls* test;
  Lamp lamp_;
  DWORD registration_ = 0;
  std::function<void(HWND)> steps_;
};

TEST_F(HostedControls, TheBrowserIsCalledAndItsEventsReachTheProcedure) {
  ComPtr<IWebBrowser2> browser;
  const auto steps = [&](HWND window) {
    const LRESULT control = SendMessageW(window, RegisterWindowMessageW(L"WM_HOSTGETCONTROL"), 0, 0);
    browser = ComPtr<IWebBrowser2>::Query(ComPtr<IDispatch>::Adopt(reinterpret_cast<IDispatch*>(control)).Get());
    EXPECT_TRUE(GetWindowLongW(GetWindow(window, GW_CHILD), GWL_STYLE) & WS_TABSTOP);
    browser->put_MenuBar(VARIANT_TRUE);
    browser->put_StatusBar(VARIANT_TRUE);
    browser->put_StatusBar(VARIANT_FALSE);
    Variant none;
    browser->Navigate(UniqueBstr(SysAllocString(L"about:blank")).Get(), &none, &none, &none, &none);
    UniqueBstr location;
    browser->get_LocationURL(location.Receive());
    EXPECT_EQ(Narrow(CText(location.Get())), "") << "the procedure has cancelled it";
  };
  EXPECT_EQ(Show("Shell.Explorer", "DEFAULT", R"(
      first = DialogObject(dlg, "it", 3)
      web = DialogObject(dlg, "it", 3)
      first = 0
      web.Silent = @TRUE
      Echo(web.Silent : DialogObject(dlg, "it", 1, "OnStatusBar", 7) : DialogObject(dlg, "it", 1, "beforenavigate2", 8))
      web.StatusBar = @FALSE
      web = 0)",
                 R"(
      Echo(name : " " : info.Identifier : " " : info.EventName : " " : info.Count)
      If info.identifier == 7
        Echo(info.Parameters(1).Value : " " : DialogObject(dlg, "it", 2, "OnStatusBar"))
      Else
        Echo(info.Parameters(2).Value)
        info.Parameters(7).Value = @TRUE
        info.Return = 1
      EndIf)",
                 steps),
            "-111\nit 7 OnStatusBar 1\n-1 1\nit 8 beforenavigate2 7\nabout:blank\n1\n");
  ASSERT_TRUE(browser);
  EXPECT_EQ(browser.Detach()->Release(), 0u);
}

TEST_F(HostedControls, BadRequestsFail) {
  const std::pair<std::string, const char*> requests[] = {{"'it', 2, 'OnQuit'", "error 1753"},
                                                          {"'it', 1, 'Nothing', 1", "error 1753"},
                                                          {"'it', 1, 'OnQuit'", "error 3066"},
                                                          {"'it', 5", "error 3974"},
                                                          {"'ok', 3", "error 3975"}};
  for (const auto& [request, error] : requests) {
    EXPECT_EQ(Show("Shell.Explorer", "DEFAULT", "DialogObject(dlg, " + request + ")"), error) << request;
  }
  EXPECT_EQ(Show(kLampClass, "DEFAULT", "DialogObject(dlg, 'it', 3)"), "error 1540");
  lamp->log.clear();
  EXPECT_EQ(Show("No.Control", "DEFAULT", ""), "error 3104");
  lamp->activation = E_FAIL;
  EXPECT_EQ(Show(kLampClass, "DEFAULT", ""), "error 3104");
  EXPECT_EQ(lamp->log, "close;");
}

TEST_F(HostedControls, LoadsPictures) {
  const ScratchFolder folder;
  const BITMAPINFOHEADER info{.biSize = sizeof info, .biWidth = 1, .biHeight = 1, .biPlanes = 1, .biBitCount = 32};
  BITMAPFILEHEADER file{.bfType = 0x4D42, .bfOffBits = sizeof file + sizeof info};
  file.bfSize = file.bfOffBits + 4;
  WriteTestFile("dot.bmp", std::string(reinterpret_cast<const char*>(&file), sizeof file) +
                               std::string(reinterpret_cast<const char*>(&info), sizeof info) + "bgr ");
  EXPECT_EQ(Show(kLampClass, "DEFAULT", "dot = DialogObject(dlg, 0, 4, 'dot.bmp')\nEcho(dot.Type)", "", [](HWND) {}),
            "1\n1\n");
}

TEST_F(HostedControls, AWindowlessControlIsDrawnAndGetsItsInput) {
  const auto steps = [](HWND window) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(lamp->drawnOver, RGB(4, 5, 6));
    EXPECT_EQ(SendMessageW(window, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5)), 77);
    EXPECT_EQ(SendMessageW(window, WM_LBUTTONDOWN, 0, MAKELPARAM(50, 5)), 0);
    Site<IOleInPlaceSiteWindowless>()->SetCapture(TRUE);
    EXPECT_EQ(SendMessageW(window, WM_LBUTTONDOWN, 0, MAKELPARAM(50, 5)), 77);
    Site<IOleInPlaceSiteWindowless>()->SetCapture(FALSE);
    EXPECT_EQ(SendMessageW(window, WM_CHAR, 'a', 0), 77);
    SetFocus(GetParent(window));
    SendMessageW(window, WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(SendMessageW(window, WM_CHAR, 'a', 0), 0);
    MoveWindow(window, 0, 0, 33, 20, FALSE);
    EXPECT_EQ(lamp->width, 33);
  };
  EXPECT_EQ(Show(kLampClass, "\"Key 1\"", "DialogControlSet(dlg, 'it', 11, '4|5|6')", "", steps), "1\n");
  EXPECT_EQ(lamp->log, "Key 1;freeze;ambient -701;thaw;close;");
}

TEST_F(HostedControls, TheSitesAnswer) {
  const auto steps = [](HWND window) {
    IDispatch& ambient = *Site<IDispatch>().Get();
    EXPECT_EQ(Call(ambient, DISPID_AMBIENT_BACKCOLOR), Format("3=%lu", RGB(1, 2, 3)));
    LOGFONTA font{};
    GetObjectA(reinterpret_cast<HFONT>(SendDlgItemMessageW(GetParent(window), kLabelId, WM_GETFONT, 0, 0)), sizeof font,
               &font);
    DISPPARAMS none{};
    Variant fontObject;
    ambient.Invoke(DISPID_AMBIENT_FONT, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &fontObject, nullptr, nullptr);
    ASSERT_EQ(fontObject.vt, VT_DISPATCH);
    EXPECT_EQ(Call(*fontObject.pdispVal, DISPID_FONT_SIZE),
              Format("6=%g", std::abs(font.lfHeight) * 72.0 / USER_DEFAULT_SCREEN_DPI));
    EXPECT_EQ(Call(ambient, DISPID_AMBIENT_LOCALEID) + Call(ambient, -8001) + Call(ambient, 5), "19=102411=-111=0");

    ComPtr<IEnumUnknown> objects;
    ComPtr<IUnknown> object;
    Site<IOleContainer>()->EnumObjects(0, objects.Receive());
    EXPECT_EQ(objects->Next(1, object.Receive(), nullptr), S_OK);
    EXPECT_EQ(objects->Next(1, object.Receive(), nullptr), S_FALSE);

    POINTL himetric{-2540, 1270};
    POINTF twips{};
    Site<IOleControlSite>()->TransformCoords(&himetric, &twips, XFORMCOORDS_SIZE | XFORMCOORDS_HIMETRICTOCONTAINER);
    EXPECT_EQ(std::pair(twips.x, twips.y), std::pair(1440.f, 720.f));

    BYTE policy[4] = {9};
    const auto security = Site<IInternetSecurityManager>();
    EXPECT_EQ(security->ProcessUrlAction(L"", 0x1402, policy, 4, nullptr, 0, 0, 0), INET_E_DEFAULT_ACTION);
    EXPECT_EQ(security->ProcessUrlAction(L"", 0x1400, policy, 4, nullptr, 0, 0, 0), S_OK);
    EXPECT_EQ(policy[0], URLPOLICY_ALLOW);

    constexpr DISPID kBorder = 3;
    ComPtr<IDispatch> external;
    Site<IDocHostUIHandler>()->GetExternal(external.Receive());
    EXPECT_EQ(Call(*external.Get(), kBorder), "11=0");
    VARIANT yes = BoolVariant(true);
    DISPPARAMS put{.rgvarg = &yes, .cArgs = 1};
    external->Invoke(kBorder, IID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr);
    DOCHOSTUIINFO info{};
    Site<IDocHostUIHandler>()->GetHostInfo(&info);
    EXPECT_EQ(info.dwFlags, DOCHOSTUIFLAG_ENABLE_INPLACE_NAVIGATION);
  };
  EXPECT_EQ(Show(kLampClass, "DEFAULT", "DialogControlState(dlg, 'it', 3, 16384)", "", steps), "1\n");
  EXPECT_EQ(lamp->log, "freeze;thaw;ambient -1;close;");
}

TEST_F(HostedControls, ADialogThatNeverOpensReleasesItsControl) {
  Show(kLampClass, "DEFAULT", "Return 1");
  EXPECT_EQ(lamp->log, "freeze;thaw;close;");
}

}  // namespace
