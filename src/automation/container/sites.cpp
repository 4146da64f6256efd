// The sites that every control uses: client site, control site, container, advise sink and ambient properties.
#include "automation/container/sites.h"

#include <olectl.h>

#include <cmath>

#include "automation/variants.h"

namespace {

class CImpIOleClientSite final : public Site<IOleClientSite> {
 public:
  using Site::Site;

  STDMETHODIMP GetContainer(IOleContainer** container) override {
    return QueryInterface(IID_IOleContainer, reinterpret_cast<void**>(container));
  }

  STDMETHODIMP ShowObject() override {
    if (!host_.view) return S_OK;
    const HDC context = GetDC(host_.window);
    if (!context) return E_FAIL;
    host_.Draw(context);
    ReleaseDC(host_.window, context);
    return S_OK;
  }

  STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** moniker) override { return Give(moniker, nullptr, E_NOTIMPL); }
  STDMETHODIMP OnShowWindow(BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }
};

class CImpIOleControlSite final : public Site<IOleControlSite> {
 public:
  using Site::Site;

  STDMETHODIMP GetExtendedControl(IDispatch** control) override {
    if (!control || !host_.control) return Give(control, nullptr, E_NOINTERFACE);
    return host_.control->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(control));
  }

  // The container's unit is the twip.
  STDMETHODIMP TransformCoords(POINTL* himetric, POINTF* container, DWORD flags) override {
    constexpr int kTwipsPerInch = 1440;
    if (!himetric || !container) return E_POINTER;
    if (!(flags & (XFORMCOORDS_SIZE | XFORMCOORDS_POSITION))) return E_INVALIDARG;
    const auto scale = [flags](LONG length, int from, int to) {
      const int scaled = MulDiv(length, to, from);
      return flags & XFORMCOORDS_SIZE ? std::abs(scaled) : scaled;
    };
    if (flags & XFORMCOORDS_HIMETRICTOCONTAINER) {
      container->x = static_cast<float>(scale(himetric->x, kHimetricPerInch, kTwipsPerInch));
      container->y = static_cast<float>(scale(himetric->y, kHimetricPerInch, kTwipsPerInch));
    } else if (flags & XFORMCOORDS_CONTAINERTOHIMETRIC) {
      himetric->x = scale(std::lround(std::trunc(container->x)), kTwipsPerInch, kHimetricPerInch);
      himetric->y = scale(std::lround(std::trunc(container->y)), kTwipsPerInch, kHimetricPerInch);
    } else {
      return E_INVALIDARG;
    }
    return S_OK;
  }

  STDMETHODIMP OnFocus(BOOL gotFocus) override {
    host_.inPlace.hasFocus = gotFocus;
    return S_OK;
  }

  STDMETHODIMP OnControlInfoChanged() override { return S_OK; }
  STDMETHODIMP LockInPlaceActive(BOOL) override { return S_OK; }
  STDMETHODIMP TranslateAccelerator(MSG*, DWORD) override { return S_FALSE; }
  STDMETHODIMP ShowPropertyFrame() override { return E_NOTIMPL; }
};

// Over one object, or none.
class CImpIEnumUnknown final : public Counted<IEnumUnknown> {
 public:
  static HRESULT Make(const ComPtr<IUnknown>& object, IEnumUnknown** made) {
    return GiveObject(made, ComPtr<IEnumUnknown>::Adopt(new (std::nothrow) CImpIEnumUnknown(object)));
  }

  STDMETHODIMP Next(ULONG count, IUnknown** objects, ULONG* fetched) override {
    if (count == 0) return E_INVALIDARG;
    if (!objects || (count != 1 && !fetched)) return E_POINTER;
    const bool gives = count <= Left();
    *objects = gives ? ComPtr(object_).Detach() : nullptr;
    if (fetched) *fetched = gives;
    passed_ |= gives;
    return gives ? S_OK : S_FALSE;
  }

  STDMETHODIMP Skip(ULONG count) override {
    if (count == 0) return E_INVALIDARG;
    const bool enough = count <= Left();
    passed_ = true;
    return enough ? S_OK : S_FALSE;
  }

  STDMETHODIMP Reset() override {
    passed_ = false;
    return S_OK;
  }

  STDMETHODIMP Clone(IEnumUnknown** copy) override { return Make(object_, copy); }

 private:
  explicit CImpIEnumUnknown(ComPtr<IUnknown> object) : object_(std::move(object)) {}
  ULONG Left() const { return object_ && !passed_; }

  const ComPtr<IUnknown> object_;
  bool passed_ = false;
};

class CImpIOleContainer final : public Site<IOleContainer> {
 public:
  using Site::Site;

  STDMETHODIMP EnumObjects(DWORD, IEnumUnknown** objects) override {
    return CImpIEnumUnknown::Make(host_.control, objects);
  }
  // The window alone decides how long the container lives.
  STDMETHODIMP LockContainer(BOOL) override { return S_OK; }
  STDMETHODIMP ParseDisplayName(IBindCtx*, LPOLESTR, ULONG*, IMoniker**) override { return E_NOTIMPL; }
};

class CImpIAdviseSink final : public Site<IAdviseSink> {
 public:
  using Site::Site;

  STDMETHODIMP_(void) OnDataChange(FORMATETC*, STGMEDIUM*) override {}
  STDMETHODIMP_(void) OnViewChange(DWORD, LONG) override {}
  STDMETHODIMP_(void) OnRename(IMoniker*) override {}
  STDMETHODIMP_(void) OnSave() override {}
  STDMETHODIMP_(void) OnClose() override {}
};

HRESULT MakeFontObject(HFONT font, ComPtr<IDispatch>& object) {
  constexpr int64_t kSizeUnitsPerInch = 720000;
  LOGFONTW logical{};
  if (!GetObjectW(font, sizeof logical, &logical)) return E_FAIL;
  FONTDESC description{.cbSizeofstruct = sizeof description,
                       .lpstrName = logical.lfFaceName,
                       .sWeight = static_cast<SHORT>(logical.lfWeight),
                       .sCharset = logical.lfCharSet,
                       .fItalic = logical.lfItalic,
                       .fUnderline = logical.lfUnderline,
                       .fStrikethrough = logical.lfStrikeOut};
  description.cySize.int64 = std::abs(logical.lfHeight) * kSizeUnitsPerInch / PixelsPerInch().cy;
  return OleCreateFontIndirect(&description, IID_IFontDisp, object.ReceiveVoid());
}

class CImpIAmbientDispatch final : public Site<IDispatch> {
 public:
  using Site::Site;

  STDMETHODIMP Invoke(DISPID id, REFIID reserved, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                      UINT*) override {
    if (reserved != IID_NULL) return E_INVALIDARG;
    if (!(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))) return DISP_E_MEMBERNOTFOUND;
    Variant unwanted;
    VARIANT& answer = result ? *result : unwanted;
    if (id == DISPID_AMBIENT_FONT) return GetFont(answer);
    answer = PlainProperty(id);
    return S_OK;
  }

  STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }

 private:
  VARIANT PlainProperty(DISPID id) const {
    constexpr LCID kLocale = LOCALE_USER_DEFAULT;
    constexpr DISPID kAffirmed[] = {DISPID_AMBIENT_MESSAGEREFLECT, DISPID_AMBIENT_USERMODE,
                                    DISPID_AMBIENT_SUPPORTSMNEMONICS, -8001};
    if (id == DISPID_AMBIENT_BACKCOLOR) return VariantView(VT_I4, &host_.ambient.backColor);
    if (id == DISPID_AMBIENT_FORECOLOR) return VariantView(VT_I4, &host_.ambient.foreColor);
    if (id == DISPID_AMBIENT_LOCALEID) return VariantView(VT_UI4, &kLocale);
    return BoolVariant(std::ranges::count(kAffirmed, id) != 0);
  }

  HRESULT GetFont(VARIANT& answer) const {
    AmbientState& ambient = host_.ambient;
    answer = {};
    const HRESULT status = ambient.fontObject ? S_OK : MakeFontObject(ambient.font, ambient.fontObject);
    if (FAILED(status)) return status;
    answer.vt = VT_DISPATCH;
    return GiveObject(&answer.pdispVal, ambient.fontObject);
  }
};

}  // namespace

std::unique_ptr<SiteObject> MakeAmbientDispatch(CComHost& host) { return std::make_unique<CImpIAmbientDispatch>(host); }
std::unique_ptr<SiteObject> MakeClientSite(CComHost& host) { return std::make_unique<CImpIOleClientSite>(host); }
std::unique_ptr<SiteObject> MakeControlSite(CComHost& host) { return std::make_unique<CImpIOleControlSite>(host); }
std::unique_ptr<SiteObject> MakeOleContainer(CComHost& host) { return std::make_unique<CImpIOleContainer>(host); }
std::unique_ptr<SiteObject> MakeAdviseSink(CComHost& host) { return std::make_unique<CImpIAdviseSink>(host); }
