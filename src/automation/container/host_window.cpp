#include "automation/container/host_window.h"

#include <olectl.h>

#include "automation/com_errors.h"
#include "automation/container/com_host.h"
#include "automation/container/off_screen.h"
#include "automation/container/window_class.h"
#include "automation/ole.h"
#include "core/values/conversion.h"

namespace {

using Answer = std::optional<LRESULT>;

void AddStyle(HWND window, int which, LONG bits) {
  SetWindowLongW(window, which, GetWindowLongW(window, which) | bits);
}

std::wstring TakeTitle(HWND window) {
  std::wstring title(GetWindowTextLengthW(window) + 1, L'\0');
  title.resize(GetWindowTextW(window, title.data(), static_cast<int>(title.size())));
  SetWindowTextW(window, L"");
  return title;
}

// The control's own window takes the host's place in the tab order.
void PassOnTabStop(const CComHost& host) {
  constexpr DWORD kTakesNoFocus =
      OLEMISC_SIMPLEFRAME | OLEMISC_NOUIACTIVATE | OLEMISC_ACTSLIKELABEL | OLEMISC_INVISIBLEATRUNTIME;
  constexpr LONG kTabStyles = WS_TABSTOP | WS_GROUP;
  const HWND child = GetWindow(host.window, GW_CHILD);
  if (!child) return;
  AddStyle(host.window, GWL_EXSTYLE, WS_EX_CONTROLPARENT);
  const LONG style = GetWindowLongW(host.window, GWL_STYLE);
  SetWindowLongW(host.window, GWL_STYLE, style & ~kTabStyles);
  if (!(host.miscStatus & kTakesNoFocus)) AddStyle(child, GWL_STYLE, style & kTabStyles);
}

bool CreateComHost(HWND window, const ComHostCreateParams& parameters) {
  BDS& bds = *parameters.bds;
  const std::wstring text = TakeTitle(window);
  if (!RequireOle(bds)) return false;
  auto host = ComPtr<CComHost>::Adopt(new CComHost(window));
  const Finally closeUnlessKept([&host] {
    if (host) host->Close();
  });
  if (parameters.font) host->ambient.font = parameters.font;
  if (parameters.backColor != CLR_INVALID) host->ambient.backColor = parameters.backColor;
  host->page.scriptsAllowed = parameters.scriptsAllowed;

  ComPtr<IStream> state;
  HRESULT status = parameters.state ? MakeMemoryStream({parameters.state, parameters.stateSize}, state) : S_OK;
  if (SUCCEEDED(status)) status = host->CreateControl(text, state.Get(), Widen(bds, CText(parameters.licenseKey)));
  if (FAILED(status)) return FailCom(bds, status, "ComHostWindowProc");
  PassOnTabStop(*host.Get());
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(host.Detach()));
  return true;
}

bool OnCreate(HWND window, const CREATESTRUCTW& creation) {
  const auto* parameters = static_cast<const ComHostCreateParams*>(creation.lpCreateParams);
  if (!parameters || parameters->size != sizeof *parameters) return false;
  return CatchOutOfMemory(*parameters->bds, [&] { return CreateComHost(window, *parameters); });
}

void GiveFocus(CComHost& host) {
  host.inPlace.hasFocus = true;
  if (!host.control) return;
  if (!host.inPlace.uiActive) host.DoVerb(OLEIVERB_UIACTIVATE);
  if (host.inPlace.windowless) {
    if (GetFocus() != host.window) SetFocus(host.window);
  } else if (const HWND own = host.ControlWindow(); own && !IsChild(host.window, GetFocus())) {
    SetFocus(own);
  }
}

void OnMouseActivate(CComHost& host) {
  if (!(host.miscStatus & OLEMISC_NOUIACTIVATE)) return GiveFocus(host);
  if (!host.inPlace.active) host.DoVerb(OLEIVERB_INPLACEACTIVATE);
}

Answer OnPaint(const CComHost& host) {
  if (host.view && !host.inPlace.windowless) return std::nullopt;
  PAINTSTRUCT painting;
  if (const HDC context = BeginPaint(host.window, &painting)) {
    const RECT client = host.ClientRect();
    const OffScreen picture(context, client);
    FillRect(picture.Context(), &client, UniqueGdi<HBRUSH>(CreateSolidBrush(host.ambient.backColor)).Get());
    if (host.view) host.Draw(picture.Context());
    picture.Show();
  }
  EndPaint(host.window, &painting);
  return 0;
}

// The dialog shows through where a control has hidden itself.
Answer OnEraseBackground(const CComHost& host) {
  if (!host.view) return std::nullopt;
  if (const HWND own = host.ControlWindow(); own && !IsWindowVisible(own)) {
    const HWND parent = GetParent(host.window);
    RECT area = host.ClientRect();
    MapWindowPoints(host.window, parent, reinterpret_cast<POINT*>(&area), 2);
    RedrawWindow(parent, &area, nullptr, RDW_NOCHILDREN | RDW_ERASE | RDW_INVALIDATE);
  }
  return 1;
}

Answer OfferToWindowless(const CComHost& host, const MSG& message) {
  const auto control = host.inPlace.windowless;
  LRESULT result = 0;
  if (!control || !host.inPlace.active) return std::nullopt;
  if (control->OnWindowMessage(message.message, message.wParam, message.lParam, &result) != S_OK) return std::nullopt;
  return result;
}

// Only some mouse messages carry the point in the client's coordinates.
POINT PointOf(const MSG& message) {
  const bool isForCursor = message.message == WM_SETCURSOR;
  const LPARAM packed = isForCursor ? GetMessagePos() : message.lParam;
  POINT point{static_cast<SHORT>(LOWORD(packed)), static_cast<SHORT>(HIWORD(packed))};
  if (isForCursor || message.message == WM_MOUSEWHEEL || message.message == WM_MOUSEHWHEEL) {
    ScreenToClient(message.hwnd, &point);
  }
  return point;
}

bool IsInputForWindowless(const CComHost& host, const MSG& message) {
  const auto within = [id = message.message](UINT first, UINT last) { return id >= first && id <= last; };
  if (!host.inPlace.windowless) return false;
  if (within(WM_MOUSEFIRST, WM_MOUSELAST) || message.message == WM_SETCURSOR) {
    if (host.inPlace.hasCapture) return true;
    const auto view = ComPtr<IViewObjectEx>::Query(host.view.Get());
    DWORD hit = HITRESULT_OUTSIDE;
    if (view) view->QueryHitPoint(DVASPECT_CONTENT, &host.controlRect, PointOf(message), 0, &hit);
    return hit == HITRESULT_HIT;
  }
  constexpr UINT kSingles[] = {WM_SYSDEADCHAR, WM_CANCELMODE, WM_HELP, WM_IME_KEYDOWN, WM_IME_KEYUP};
  return host.inPlace.hasFocus && (within(WM_KEYDOWN, WM_SYSKEYUP) || within(WM_IME_SETCONTEXT, WM_IME_CHAR) ||
                                   std::ranges::count(kSingles, message.message) != 0);
}

// The child that a notification comes from; null for any other message.
HWND SenderOf(const MSG& message) {
  const auto child = [&](UINT id) { return GetDlgItem(message.hwnd, static_cast<int>(id)); };
  const LPARAM data = message.lParam;
  switch (message.message) {
    case WM_COMMAND:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_HSCROLL:
    case WM_VSCROLL:
      return reinterpret_cast<HWND>(data);
    case WM_NOTIFY:
      return reinterpret_cast<NMHDR*>(data)->hwndFrom;
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<DRAWITEMSTRUCT*>(data);
      return item.CtlType != ODT_MENU ? item.hwndItem : nullptr;
    }
    case WM_MEASUREITEM: {
      const auto& item = *reinterpret_cast<MEASUREITEMSTRUCT*>(data);
      return item.CtlType != ODT_MENU ? child(item.CtlID) : nullptr;
    }
    case WM_DELETEITEM:
      return reinterpret_cast<DELETEITEMSTRUCT*>(data)->hwndItem;
    case WM_COMPAREITEM:
      return reinterpret_cast<COMPAREITEMSTRUCT*>(data)->hwndItem;
    case WM_PARENTNOTIFY: {
      const WORD event = LOWORD(message.wParam);
      return event != WM_CREATE && event != WM_DESTROY ? child(HIWORD(message.wParam)) : nullptr;
    }
    default:
      const bool asksForColors = message.message >= WM_CTLCOLORMSGBOX && message.message <= WM_CTLCOLORSTATIC;
      return asksForColors ? reinterpret_cast<HWND>(data) : nullptr;
  }
}

Answer Reflect(const CComHost& host, MSG message) {
  const HWND sender = SenderOf(message);
  if (!sender) return std::nullopt;
  message.message += OCM__BASE;
  if (host.inPlace.windowless) return OfferToWindowless(host, message);
  return (IsWindowUnicode(sender) ? SendMessageW : SendMessageA)(sender, message.message, message.wParam,
                                                                 message.lParam);
}

Answer OnOwnMessage(const CComHost& host, const MSG& message) {
  IUnknown* control = host.control.Get();
  if (message.message == kOfferKeyMessage) {
    const auto active = ComPtr<IOleInPlaceActiveObject>::Query(control);
    return active && active->TranslateAccelerator(reinterpret_cast<MSG*>(message.lParam)) == S_OK;
  }
  if (message.message == GetControlMessage()) {
    return reinterpret_cast<LRESULT>(ComPtr<IDispatch>::Query(control).Detach());
  }
  if (message.message != FreezeEventsMessage()) return std::nullopt;
  if (const auto source = ComPtr<IOleControl>::Query(control)) source->FreezeEvents(message.wParam != 0);
  return 1;
}

Answer OnMessage(CComHost& host, const MSG& message) {
  switch (message.message) {
    case WM_SIZE:
      host.Resize({LOWORD(message.lParam), HIWORD(message.lParam)});
      return 0;
    case WM_SETFOCUS:
      GiveFocus(host);
      return 0;
    case WM_KILLFOCUS:
      host.inPlace.hasFocus = false;
      return 0;
    case WM_MOUSEACTIVATE:
      OnMouseActivate(host);
      return std::nullopt;
    case WM_PAINT:
      return OnPaint(host);
    case WM_ERASEBKGND:
      return OnEraseBackground(host);
    case WM_DESTROY:
      DefWindowProcW(host.window, WM_DESTROY, 0, 0);
      host.Close();
      return 0;
    case WM_NCDESTROY:
      // No WM_DESTROY need have come when the dialog's own creation has failed.
      host.Close();
      SetWindowLongPtrW(host.window, GWLP_USERDATA, 0);
      host.Release();
      return std::nullopt;
    default:
      if (IsInputForWindowless(host, message)) return OfferToWindowless(host, message);
      const Answer reflected = Reflect(host, message);
      return reflected ? reflected : OnOwnMessage(host, message);
  }
}

LRESULT CALLBACK ComHostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) return OnCreate(window, *reinterpret_cast<CREATESTRUCTW*>(lParam)) ? 0 : -1;
  if (message == WM_PARENTNOTIFY && LOWORD(wParam) == WM_CREATE) {
    AddStyle(window, GWL_EXSTYLE, GetWindowLongW(reinterpret_cast<HWND>(lParam), GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
  }
  // The control can run script code, and that can destroy the window.
  const ComPtr<CComHost> host(HostOfWindow(window));
  const Answer answer = host ? OnMessage(*host.Get(), {window, message, wParam, lParam}) : std::nullopt;
  return answer ? *answer : DefWindowProcW(window, message, wParam, lParam);
}

const WindowClass kHostClass(L"OrnComWin", ComHostWindowProc, CS_GLOBALCLASS | CS_DBLCLKS);

}  // namespace

bool RegisterComHostWindowClass() { return kHostClass.Register(GetStockObject(NULL_BRUSH)); }

CComHost* HostOfWindow(HWND window) { return reinterpret_cast<CComHost*>(GetWindowLongPtrW(window, GWLP_USERDATA)); }

UINT GetControlMessage() {
  static const UINT message = RegisterWindowMessageW(L"WM_HOSTGETCONTROL");
  return message;
}

UINT FreezeEventsMessage() {
  static const UINT message = RegisterWindowMessageW(L"WM_HOSTFREZEEVENTS");
  return message;
}
