// In-place activation, and the services that stand in for the window of a windowless control.
#include "automation/container/off_screen.h"
#include "automation/container/sites.h"

namespace {

class CImpIOleInPlaceSiteWindowless final : public Site<IOleInPlaceSiteWindowless> {
 public:
  using Site::Site;

  STDMETHODIMP GetWindow(HWND* window) override { return Give(window, host_.window); }

  STDMETHODIMP OnInPlaceActivate() override {
    state_.active = true;
    if (host_.control) OleLockRunning(host_.control.Get(), TRUE, FALSE);
    state_.windowless.Reset();
    state_.object = ComPtr<IOleInPlaceObject>::Query(host_.control.Get());
    return S_OK;
  }

  STDMETHODIMP OnInPlaceActivateEx(BOOL* noRedraw, DWORD flags) override {
    if (noRedraw) *noRedraw = FALSE;
    OnInPlaceActivate();
    if (flags & ACTIVATE_WINDOWLESS)
      state_.windowless = ComPtr<IOleInPlaceObjectWindowless>::Query(host_.control.Get());
    if (state_.windowless) state_.object = ComPtr<IOleInPlaceObject>(state_.windowless.Get());
    if (state_.object) state_.object->SetObjectRects(&host_.controlRect, &host_.controlRect);
    return S_OK;
  }

  STDMETHODIMP OnInPlaceDeactivate() override {
    state_.object.Reset();
    return Note(state_.active, false);
  }

  STDMETHODIMP OnInPlaceDeactivateEx(BOOL) override { return OnInPlaceDeactivate(); }
  STDMETHODIMP OnUIActivate() override { return Note(state_.uiActive, true); }
  STDMETHODIMP OnUIDeactivate(BOOL) override { return Note(state_.uiActive, false); }

  STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, RECT* position, RECT* clip,
                                OLEINPLACEFRAMEINFO* info) override {
    Give(frame, nullptr);
    Give(document, nullptr);
    if (!frame || !document || !position || !clip || !info) return E_POINTER;
    if (!state_.frame) state_.frame = MakeFrameWindow(host_.window);
    if (!state_.uiWindow) state_.uiWindow = MakeUiWindow(host_.window);
    if (!state_.frame || !state_.uiWindow) return E_OUTOFMEMORY;
    if (ACCEL none{}; !state_.accelerators) state_.accelerators.Reset(CreateAcceleratorTableW(&none, 1));
    *position = *clip = host_.ClientRect();
    *info = {.cb = sizeof *info,
             .hwndFrame = GetParent(host_.window),
             .haccel = state_.accelerators.Get(),
             .cAccelEntries = 1};
    GiveObject(frame, state_.frame);
    return GiveObject(document, state_.uiWindow);
  }

  STDMETHODIMP GetCapture() override { return state_.hasCapture ? S_OK : S_FALSE; }

  STDMETHODIMP SetCapture(BOOL capture) override {
    if (capture) {
      ::SetCapture(host_.window);
    } else {
      ReleaseCapture();
    }
    return Note(state_.hasCapture, capture);
  }

  STDMETHODIMP GetFocus() override { return state_.hasFocus ? S_OK : S_FALSE; }
  STDMETHODIMP SetFocus(BOOL focus) override { return Note(state_.hasFocus, focus); }

  STDMETHODIMP GetDC(LPCRECT, DWORD flags, HDC* context) override {
    if (!context) return E_POINTER;
    *context = windowContext_ ? nullptr : (windowContext_ = ::GetDC(host_.window));
    if (!*context) return E_FAIL;
    if (flags & OLEDC_NODRAW) return S_OK;
    const RECT client = host_.ClientRect();
    if (flags & OLEDC_OFFSCREEN) *context = offScreen_.emplace(windowContext_, client).Context();
    if (flags & OLEDC_PAINTBKGND) FillRect(*context, &client, GetSysColorBrush(COLOR_WINDOW));
    return S_OK;
  }

  STDMETHODIMP ReleaseDC(HDC) override {
    if (offScreen_) offScreen_->Show();
    offScreen_.reset();
    if (windowContext_) ::ReleaseDC(host_.window, std::exchange(windowContext_, nullptr));
    return S_OK;
  }

  STDMETHODIMP InvalidateRect(LPCRECT area, BOOL erase) override {
    ::InvalidateRect(host_.window, area, erase);
    return S_OK;
  }

  STDMETHODIMP InvalidateRgn(HRGN area, BOOL erase) override {
    ::InvalidateRgn(host_.window, area, erase);
    return S_OK;
  }

  STDMETHODIMP OnDefWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    return result ? Give(result, DefWindowProcW(host_.window, message, wParam, lParam)) : E_POINTER;
  }

  STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
  STDMETHODIMP RequestUIActivate() override { return S_OK; }
  STDMETHODIMP CanWindowlessActivate() override { return S_OK; }
  STDMETHODIMP ScrollRect(INT, INT, LPCRECT, LPCRECT) override { return S_OK; }
  STDMETHODIMP AdjustRect(LPRECT) override { return S_OK; }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
  STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
  STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
  STDMETHODIMP OnPosRectChange(LPCRECT) override { return E_NOTIMPL; }

 private:
  static HRESULT Note(bool& flag, bool value) { return Give(&flag, value); }

  InPlaceState& state_ = host_.inPlace;
  HDC windowContext_ = nullptr;  // while the control has one
  std::optional<OffScreen> offScreen_;
};

}  // namespace

std::unique_ptr<SiteObject> MakeInPlaceSite(CComHost& host) {
  return std::make_unique<CImpIOleInPlaceSiteWindowless>(host);
}
