#include "automation/container/com_host.h"

#include <exdisp.h>

#include "automation/com_errors.h"
#include "automation/container/sites.h"
#include "automation/objects.h"

namespace {

constexpr CLSID kHtmlDocumentClass = {0x25336920, 0x03f9, 0x11cf, {0x8f, 0xd0, 0x00, 0xaa, 0x00, 0x68, 0x6f, 0x13}};
constexpr std::wstring_view kHtmlPrefix = L"MSHTML:";
constexpr size_t kMaxClassName = 254;
constexpr UINT kRedrawAll = RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ERASE | RDW_UPDATENOW | RDW_FRAME;

SiteFactory* FactoryFor(REFIID id) {
  const std::pair<const IID&, SiteFactory*> sites[] = {
      {__uuidof(IDispatch), MakeAmbientDispatch},
      {__uuidof(IOleClientSite), MakeClientSite},
      {__uuidof(IOleWindow), MakeInPlaceSite},
      {__uuidof(IOleInPlaceSite), MakeInPlaceSite},
      {__uuidof(IOleInPlaceSiteEx), MakeInPlaceSite},
      {__uuidof(IOleInPlaceSiteWindowless), MakeInPlaceSite},
      {__uuidof(IOleControlSite), MakeControlSite},
      {__uuidof(IOleContainer), MakeOleContainer},
      {__uuidof(IAdviseSink), MakeAdviseSink},
      {__uuidof(IServiceProvider), MakeServiceProvider},
      {__uuidof(IInternetSecurityManager), MakeSecurityManager},
      {__uuidof(IDocHostUIHandler), MakeDocHostUiHandler},
  };
  for (const auto& [known, factory] : sites) {
    if (known == id) return factory;
  }
  return nullptr;
}

enum class Content { Control, Html, Address };

Content ContentOf(std::wstring_view text) {
  if (StartsWithNoCase(text, kHtmlPrefix)) return Content::Html;
  return text.find(':') != text.npos ? Content::Address : Content::Control;
}

HRESULT FindClass(const std::wstring& text, CLSID& id) {
  if (const Content content = ContentOf(text); content != Content::Control) {
    id = content == Content::Html ? kHtmlDocumentClass : __uuidof(WebBrowser);
    return S_OK;
  }
  if (text.size() > kMaxClassName) return E_FAIL;
  return text.starts_with('{') ? CLSIDFromString(text.c_str(), &id) : CLSIDFromProgID(text.c_str(), &id);
}

HRESULT CreateObject(const std::wstring& text, const std::wstring& licenseKey, ComPtr<IUnknown>& object) {
  CLSID id{};
  HRESULT status = FindClass(text, id);
  if (FAILED(status)) return status;
  if (licenseKey.empty() || ContentOf(text) != Content::Control) {
    return Filled(CoCreateInstance(id, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.ReceiveVoid()), object);
  }
  ComPtr<IClassFactory2> factory;
  status =
      Filled(CoGetClassObject(id, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory2, factory.ReceiveVoid()), factory);
  if (FAILED(status)) return status;
  const UniqueBstr key = MakeBstr(licenseKey);
  return Filled(factory->CreateInstanceLic(nullptr, nullptr, IID_IUnknown, key.Get(), object.ReceiveVoid()), object);
}

HRESULT LoadHtml(IUnknown* document, std::wstring_view html) {
  const auto persistent = ComPtr<IPersistStreamInit>::Query(document);
  ComPtr<IStream> stream;
  const HRESULT status = persistent ? MakeMemoryStream(std::as_bytes(std::span(html)), stream) : E_NOINTERFACE;
  return FAILED(status) ? status : persistent->Load(stream.Get());
}

HRESULT Navigate(IUnknown* control, std::wstring_view address) {
  const auto browser = ComPtr<IWebBrowser2>::Query(control);
  if (!browser) return E_NOINTERFACE;
  Variant target;
  target.bstrVal = MakeBstr(address).Release();
  target.vt = VT_BSTR;
  Variant none;
  browser->put_Visible(VARIANT_TRUE);
  return browser->Navigate2(&target, &none, &none, &none, &none);
}

SIZE ToHimetric(SIZE pixels) {
  const SIZE density = PixelsPerInch();
  return {MulDiv(pixels.cx, kHimetricPerInch, density.cx), MulDiv(pixels.cy, kHimetricPerInch, density.cy)};
}

SIZE ToPixels(SIZE himetric) {
  const SIZE density = PixelsPerInch();
  return {MulDiv(himetric.cx, density.cx, kHimetricPerInch), MulDiv(himetric.cy, density.cy, kHimetricPerInch)};
}

}  // namespace

SIZE PixelsPerInch() {
  const HDC screen = GetDC(nullptr);
  const SIZE density{GetDeviceCaps(screen, LOGPIXELSX), GetDeviceCaps(screen, LOGPIXELSY)};
  ReleaseDC(nullptr, screen);
  return density;
}

HRESULT MakeMemoryStream(std::span<const std::byte> bytes, ComPtr<IStream>& stream) {
  HRESULT status = CreateStreamOnHGlobal(nullptr, TRUE, stream.Receive());
  if (SUCCEEDED(status) && !bytes.empty()) status = stream->Write(bytes.data(), bytes.size(), nullptr);
  return FAILED(status) ? status : stream->Seek({}, STREAM_SEEK_SET, nullptr);
}

HRESULT CComHost::QueryInterface(REFIID id, void** answer) try {
  if (!answer) return E_POINTER;
  *answer = nullptr;
  if (id == IID_IUnknown) {
    *answer = this;
  } else if (SiteFactory* factory = FactoryFor(id)) {
    auto& site = sites_[factory];
    if (!site) site = factory(*this);
    *answer = site->AsUnknown();
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

HRESULT CComHost::CreateControl(const std::wstring& text, IStream* state, const std::wstring& licenseKey) {
  if (ambient.backColor == 0) ambient.backColor = GetSysColor(COLOR_BTNFACE);
  HRESULT status = CreateObject(text, licenseKey, control);
  oleObject_ = ComPtr<IOleObject>::Query(control.Get());
  if (oleObject_) status = Embed(state);
  if (FAILED(status)) return status;
  if (const auto sited = ComPtr<IObjectWithSite>::Query(control.Get())) sited->SetSite(this);

  const Content content = ContentOf(text);
  if (content == Content::Html) return LoadHtml(control.Get(), std::wstring_view(text).substr(kHtmlPrefix.size()));
  return content == Content::Address ? Navigate(control.Get(), text) : S_OK;
}

// Controls differ in which of the optional calls they take, so only loading and activation can fail.
HRESULT CComHost::Embed(IStream* state) {
  const auto clientSite = ComPtr<IOleClientSite>::Query(this);
  oleObject_->GetMiscStatus(DVASPECT_CONTENT, &miscStatus);
  const bool siteFirst = miscStatus & OLEMISC_SETCLIENTSITEFIRST;
  if (siteFirst) oleObject_->SetClientSite(clientSite.Get());
  if (const HRESULT status = LoadState(state); FAILED(status)) return status;
  if (!siteFirst) oleObject_->SetClientSite(clientSite.Get());
  ConnectView();
  oleObject_->SetHostNames(L"ORNWIN", nullptr);
  return miscStatus & OLEMISC_INVISIBLEATRUNTIME ? S_OK : Activate();
}

HRESULT CComHost::LoadState(IStream* state) const {
  if (const auto persistent = ComPtr<IPersistStreamInit>::Query(control.Get())) {
    return state ? persistent->Load(state) : persistent->InitNew();
  }
  const auto persistent = ComPtr<IPersistStream>::Query(state ? control.Get() : nullptr);
  return persistent ? persistent->Load(state) : S_OK;
}

void CComHost::ConnectView() {
  for (const IID& id : {__uuidof(IViewObjectEx), __uuidof(IViewObject2), __uuidof(IViewObject)}) {
    if (SUCCEEDED(control->QueryInterface(id, view.ReceiveVoid()))) break;
  }
  const auto sink = ComPtr<IAdviseSink>::Query(this);
  if (FAILED(oleObject_->Advise(sink.Get(), &adviseCookie_))) adviseCookie_ = 0;
  if (view) view->SetAdvise(DVASPECT_CONTENT, 0, sink.Get());
}

// The control may insist on another size than it is offered.
HRESULT CComHost::Activate() {
  const RECT client = ClientRect();
  SIZE extent = ToHimetric({client.right, client.bottom});
  oleObject_->SetExtent(DVASPECT_CONTENT, &extent);
  if (SIZE taken{}; SUCCEEDED(oleObject_->GetExtent(DVASPECT_CONTENT, &taken))) extent = taken;
  const SIZE pixels = ToPixels(extent);
  controlRect = {0, 0, pixels.cx, pixels.cy};
  const HRESULT status = DoVerb(OLEIVERB_INPLACEACTIVATE);
  RedrawWindow(window, nullptr, nullptr, kRedrawAll);
  return status;
}

void CComHost::Close() {
  if (std::exchange(closed_, true)) return;
  if (view) view->SetAdvise(DVASPECT_CONTENT, 0, nullptr);
  scriptObject.reset();
  if (oleObject_) {
    if (adviseCookie_ != 0) oleObject_->Unadvise(adviseCookie_);
    oleObject_->Close(OLECLOSE_NOSAVE);
    oleObject_->SetClientSite(nullptr);
  }
  if (const auto sited = ComPtr<IObjectWithSite>::Query(control.Get())) sited->SetSite(nullptr);
  page.external.Reset();
  inPlace = {};
  view.Reset();
  oleObject_.Reset();
  control.Reset();
  ambient.fontObject.Reset();
}

Value* CComHost::MakeControlDispatchObject(BDS& bds) {
  if (scriptObject) return &*scriptObject;
  auto dispatch = ComPtr<IDispatch>::Query(control.Get());
  if (!dispatch) return FailCom(bds, E_NOINTERFACE, "CComHost::MakeControlDispatchObject");
  Value object(bds);
  return MakeObject(bds, std::move(dispatch), object) ? &scriptObject.emplace(std::move(object)) : nullptr;
}

HRESULT CComHost::DoVerb(LONG verb) {
  const auto object = oleObject_;
  if (!object || closed_) return E_UNEXPECTED;
  return object->DoVerb(verb, nullptr, ComPtr<IOleClientSite>::Query(this).Get(), 0, window, &controlRect);
}

void CComHost::Resize(SIZE pixels) {
  controlRect = {0, 0, pixels.cx, pixels.cy};
  SIZE extent = ToHimetric(pixels);
  if (oleObject_) oleObject_->SetExtent(DVASPECT_CONTENT, &extent);
  if (inPlace.object) inPlace.object->SetObjectRects(&controlRect, &controlRect);
  if (inPlace.windowless) InvalidateRect(window, nullptr, TRUE);
}

void CComHost::Draw(HDC context) const {
  const RECTL bounds{controlRect.left, controlRect.top, controlRect.right, controlRect.bottom};
  view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, context, &bounds, nullptr, nullptr, 0);
}

HRESULT CComHost::AmbientChanged(DISPID property) const {
  const auto listener = ComPtr<IOleControl>::Query(control.Get());
  return listener ? listener->OnAmbientPropertyChange(property) : S_OK;
}

RECT CComHost::ClientRect() const {
  RECT client{};
  GetClientRect(window, &client);
  return client;
}

HWND CComHost::ControlWindow() const {
  HWND own = nullptr;
  return inPlace.object && !inPlace.windowless && SUCCEEDED(inPlace.object->GetWindow(&own)) ? own : nullptr;
}
