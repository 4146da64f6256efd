// The sites that web pages use, and their window.external.
#include "automation/container/sites.h"
#include "automation/own_dispatch.h"
#include "automation/variants.h"

namespace {

class CImpIServiceProvider final : public Site<IServiceProvider> {
 public:
  using Site::Site;

  STDMETHODIMP QueryService(REFGUID service, REFIID id, void** answer) override {
    if (service == __uuidof(IInternetSecurityManager)) return QueryInterface(id, answer);
    return Give(answer, nullptr, E_NOINTERFACE);
  }
};

class CImpIInternetSecurityManager final : public Site<IInternetSecurityManager> {
 public:
  using Site::Site;

  STDMETHODIMP ProcessUrlAction(LPCWSTR, DWORD action, BYTE* policy, DWORD size, BYTE*, DWORD, DWORD, DWORD) override {
    constexpr DWORD kScriptActions[] = {0x1400, 0x1401};
    constexpr DWORD kAllow = URLPOLICY_ALLOW;
    if (!host_.page.scriptsAllowed || std::ranges::count(kScriptActions, action) == 0) return kDefault;
    if (!policy) return E_POINTER;
    if (size < sizeof kAllow) return S_FALSE;
    std::memcpy(policy, &kAllow, sizeof kAllow);
    return S_OK;
  }

  STDMETHODIMP SetSecuritySite(IInternetSecurityMgrSite*) override { return kDefault; }
  STDMETHODIMP GetSecuritySite(IInternetSecurityMgrSite**) override { return kDefault; }
  STDMETHODIMP MapUrlToZone(LPCWSTR, DWORD*, DWORD) override { return kDefault; }
  STDMETHODIMP GetSecurityId(LPCWSTR, BYTE*, DWORD*, DWORD_PTR) override { return kDefault; }
  STDMETHODIMP QueryCustomPolicy(LPCWSTR, REFGUID, BYTE**, DWORD*, BYTE*, DWORD, DWORD) override { return kDefault; }
  STDMETHODIMP SetZoneMapping(DWORD, LPCWSTR, DWORD) override { return kDefault; }
  STDMETHODIMP GetZoneMappings(DWORD, IEnumString**, DWORD) override { return kDefault; }

 private:
  static constexpr HRESULT kDefault = INET_E_DEFAULT_ACTION;
};

class CExternalDisp final : public CPrivDisp {
 public:
  explicit CExternalDisp(CComHost& host) : CPrivDisp(kMembers), host_(&host) {}

 private:
  enum MemberId { kScrollable, kContextMenu, kFlatScrollBars, kBorder, kInPlaceNavigation };
  static constexpr WORD kPut = DISPATCH_PROPERTYPUT;
  static constexpr WORD kGet = DISPATCH_PROPERTYGET;
  static constexpr Member kMembers[] = {
      {L"scrollable", kScrollable, kPut, 1},
      {L"scrollable", kScrollable, kGet, 0},
      {L"contextmenu", kContextMenu, kPut, 1},
      {L"contextmenu", kContextMenu, kGet, 0},
      {L"flatscrollbars", kFlatScrollBars, kPut, 1},
      {L"flatscrollbars", kFlatScrollBars, kGet, 0},
      {L"threedborder", kBorder, kPut, 1},
      {L"threedborder", kBorder, kGet, 0},
      {L"inplacenavigation", kInPlaceNavigation, kPut, 1},
      {L"inplacenavigation", kInPlaceNavigation, kGet, 0},
  };
  // By member. The context menu has no flag, and two of the flags say the opposite of their properties.
  static constexpr DWORD kUiFlags[] = {DOCHOSTUIFLAG_SCROLL_NO, 0, DOCHOSTUIFLAG_FLAT_SCROLLBAR,
                                       DOCHOSTUIFLAG_NO3DBORDER, DOCHOSTUIFLAG_ENABLE_INPLACE_NAVIGATION};

  HRESULT CallMember(const Member& member, const VARIANT* arguments, VARIANT& result) override {
    PageOptions& page = host_->page;
    const DWORD flag = kUiFlags[member.id];
    const bool isOpposite = member.id == kScrollable || member.id == kBorder;
    if (member.kinds == kGet) {
      result = BoolVariant(member.id == kContextMenu ? page.contextMenu : ((page.uiFlags & flag) != 0) != isOpposite);
      return S_OK;
    }
    VARIANT given = *arguments;
    Variant wanted;
    if (FAILED(VariantChangeType(&wanted, &given, 0, VT_BOOL))) return DISP_E_TYPEMISMATCH;
    const bool isTrue = wanted.boolVal == VARIANT_TRUE;
    if (member.id == kContextMenu) page.contextMenu = isTrue;
    page.uiFlags = (isOpposite ? !isTrue : wanted.boolVal != 0) ? page.uiFlags | flag : page.uiFlags & ~flag;
    return host_->AmbientChanged(DISPID_UNKNOWN);
  }

  const ComPtr<CComHost> host_;
};

class CImpIDocHostUIHandler final : public Site<IDocHostUIHandler> {
 public:
  using Site::Site;

  STDMETHODIMP ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) override {
    return host_.page.contextMenu ? S_FALSE : S_OK;
  }

  STDMETHODIMP GetHostInfo(DOCHOSTUIINFO* info) override {
    if (!info) return E_POINTER;
    info->dwFlags = host_.page.uiFlags;
    info->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
    return S_OK;
  }

  // The object holds the host, which therefore must not keep one that is made after it has closed.
  STDMETHODIMP GetExternal(IDispatch** external) override {
    auto object = host_.page.external;
    if (!object) object = ComPtr<IDispatch>::Adopt(new (std::nothrow) CExternalDisp(host_));
    if (host_.control) host_.page.external = object;
    return GiveObject(external, std::move(object));
  }

  STDMETHODIMP ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                      IOleInPlaceUIWindow*) override {
    return S_OK;
  }
  STDMETHODIMP HideUI() override { return S_OK; }
  STDMETHODIMP UpdateUI() override { return S_OK; }
  STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
  STDMETHODIMP OnDocWindowActivate(BOOL) override { return S_OK; }
  STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
  STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
  STDMETHODIMP TranslateAccelerator(MSG*, const GUID*, DWORD) override { return S_FALSE; }
  STDMETHODIMP GetOptionKeyPath(LPOLESTR* path, DWORD) override { return Give(path, nullptr, S_FALSE); }
  STDMETHODIMP GetDropTarget(IDropTarget*, IDropTarget** own) override { return Give(own, nullptr, E_NOTIMPL); }
  STDMETHODIMP TranslateUrl(DWORD, OLECHAR*, OLECHAR** other) override { return Give(other, nullptr, S_FALSE); }
  STDMETHODIMP FilterDataObject(IDataObject*, IDataObject** other) override { return Give(other, nullptr, S_FALSE); }
};

}  // namespace

std::unique_ptr<SiteObject> MakeServiceProvider(CComHost& host) { return std::make_unique<CImpIServiceProvider>(host); }

std::unique_ptr<SiteObject> MakeSecurityManager(CComHost& host) {
  return std::make_unique<CImpIInternetSecurityManager>(host);
}

std::unique_ptr<SiteObject> MakeDocHostUiHandler(CComHost& host) {
  return std::make_unique<CImpIDocHostUIHandler>(host);
}
