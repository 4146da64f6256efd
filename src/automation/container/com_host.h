// The OLE container of one ActiveX control or web page.
#pragma once

#include <windows.h>

#include <mshtmhst.h>
#include <ocidl.h>

#include <map>
#include <memory>
#include <optional>

#include "automation/counted.h"
#include "base/com_ptr.h"
#include "core/bds.h"

class CComHost;

// One of the objects through which a control reaches its container.
struct SiteObject {
  virtual ~SiteObject() = default;
  virtual IUnknown* AsUnknown() = 0;
};
using SiteFactory = std::unique_ptr<SiteObject>(CComHost&);

struct AmbientState {
  COLORREF backColor = 0;
  COLORREF foreColor = GetSysColor(COLOR_WINDOWTEXT);
  HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  ComPtr<IDispatch> fontObject;  // made on request
};

struct PageOptions {
  DWORD uiFlags = DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_ENABLE_INPLACE_NAVIGATION;
  bool contextMenu = true;
  bool scriptsAllowed = false;
  ComPtr<IDispatch> external;  // window.external, made on request
};

// What the sites learn and keep while the control is shown.
struct InPlaceState {
  bool active = false;
  bool uiActive = false;
  bool hasCapture = false;
  bool hasFocus = false;
  ComPtr<IOleInPlaceObject> object;
  ComPtr<IOleInPlaceObjectWindowless> windowless;  // the same object, when it has no window
  ComPtr<IOleInPlaceFrame> frame;
  ComPtr<IOleInPlaceUIWindow> uiWindow;
  Owned<HACCEL, DestroyAcceleratorTable> accelerators;
};

// Its window holds one reference. A control may keep others, so after Close nothing here leads back to the instance.
class CComHost final : public Counted<IUnknown> {
 public:
  explicit CComHost(HWND hostWindow) : window(hostWindow) {}

  // Gives the site objects too.
  STDMETHODIMP QueryInterface(REFIID id, void** answer) override;

  // `text` is a class id in braces, a ProgID, a URL, or "MSHTML:" and a page. `state` may be null.
  HRESULT CreateControl(const std::wstring& text, IStream* state, const std::wstring& licenseKey);
  // Lets go of the control. Further calls do nothing.
  void Close();

  // The control as an object value, which also carries its event handlers; null with the error word set.
  Value* MakeControlDispatchObject(BDS& bds);

  HRESULT DoVerb(LONG verb);
  void Resize(SIZE pixels);
  void Draw(HDC context) const;
  HRESULT AmbientChanged(DISPID property) const;
  RECT ClientRect() const;
  // Null for a control without one.
  HWND ControlWindow() const;

  const HWND window;
  RECT controlRect{};
  DWORD miscStatus = 0;
  AmbientState ambient;
  PageOptions page;
  InPlaceState inPlace;
  ComPtr<IUnknown> control;
  ComPtr<IViewObject> view;
  std::optional<Value> scriptObject;

 private:
  HRESULT Embed(IStream* state);
  HRESULT LoadState(IStream* state) const;
  void ConnectView();
  HRESULT Activate();

  std::map<SiteFactory*, std::unique_ptr<SiteObject>> sites_;
  ComPtr<IOleObject> oleObject_;
  DWORD adviseCookie_ = 0;
  bool closed_ = false;
};

// A stream over a copy of the bytes, at its start.
HRESULT MakeMemoryStream(std::span<const std::byte> bytes, ComPtr<IStream>& stream);

// Of the screen, across and down.
SIZE PixelsPerInch();
constexpr int kHimetricPerInch = 2540;
