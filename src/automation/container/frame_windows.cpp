// The frame and the document window of the container. They offer neither menus nor room for tools, and whatever a
// control does to them happens to a hidden window.
#include "automation/container/sites.h"
#include "automation/container/window_class.h"

namespace {

constexpr const wchar_t* kHiddenClassName = L"DevozAdovedArazudav";

// An activation is passed on to the control's host window.
LRESULT CALLBACK HiddenWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    const void* hostWindow = reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(hostWindow));
  } else if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE) {
    const auto hostWindow = reinterpret_cast<HWND>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (IsWindow(hostWindow)) SetFocus(hostWindow);
    return 0;
  } else if (message == WM_ACTIVATE || message == WM_MOUSEACTIVATE) {
    return MA_NOACTIVATE;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

const WindowClass kHiddenClass(kHiddenClassName, HiddenWindowProc, CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS);

template <class Interface>
class CComWindow : public Counted<Interface, IOleInPlaceUIWindow, IOleWindow> {
 public:
  CComWindow(HWND hostWindow, const wchar_t* title) : hostWindow_(hostWindow), title_(title) {}

  STDMETHODIMP GetWindow(HWND* window) override {
    if (!hidden_ && kHiddenClass.Register(GetSysColorBrush(COLOR_WINDOW))) {
      hidden_.Reset(CreateWindowExW(0, kHiddenClassName, title_, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                    CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, EngineModule(), hostWindow_));
    }
    return Give(window, hidden_.Get(), hidden_ ? S_OK : E_FAIL);
  }

  STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject* object, LPCOLESTR) override {
    active_ = ComPtr(object);
    return S_OK;
  }

  STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return S_OK; }
  STDMETHODIMP GetBorder(LPRECT) override { return S_OK; }
  STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }

 private:
  const HWND hostWindow_;
  const wchar_t* const title_;
  UniqueWindow hidden_;
  ComPtr<IOleInPlaceActiveObject> active_;
};

using CComUIWindow = CComWindow<IOleInPlaceUIWindow>;

class CComFrameWindow final : public CComWindow<IOleInPlaceFrame> {
 public:
  using CComWindow::CComWindow;

  STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return S_OK; }
  STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
  STDMETHODIMP RemoveMenus(HMENU) override { return S_OK; }
  STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
  STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
  STDMETHODIMP TranslateAccelerator(MSG*, WORD) override { return S_FALSE; }
};

}  // namespace

ComPtr<IOleInPlaceFrame> MakeFrameWindow(HWND hostWindow) {
  return ComPtr<IOleInPlaceFrame>::Adopt(new (std::nothrow) CComFrameWindow(hostWindow, L"ORN Frame Window"));
}

ComPtr<IOleInPlaceUIWindow> MakeUiWindow(HWND hostWindow) {
  return ComPtr<IOleInPlaceUIWindow>::Adopt(new (std::nothrow) CComUIWindow(hostWindow, L"ORN UI Window"));
}
