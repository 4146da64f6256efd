// The site objects of a container. They share its identity and its life.
#pragma once

#include "automation/container/com_host.h"

template <class Interface>
class Site : public Interface, public SiteObject {
 public:
  explicit Site(CComHost& host) : host_(host) {}

  STDMETHODIMP QueryInterface(REFIID id, void** answer) override { return host_.QueryInterface(id, answer); }
  STDMETHODIMP_(ULONG) AddRef() override { return host_.AddRef(); }
  STDMETHODIMP_(ULONG) Release() override { return host_.Release(); }
  IUnknown* AsUnknown() override { return this; }

 protected:
  CComHost& host_;
};

SiteFactory MakeAmbientDispatch, MakeClientSite, MakeInPlaceSite, MakeControlSite, MakeOleContainer, MakeAdviseSink,
    MakeServiceProvider, MakeSecurityManager, MakeDocHostUiHandler;

// The frame and the document window that a control is given. Null when memory is short.
ComPtr<IOleInPlaceFrame> MakeFrameWindow(HWND hostWindow);
ComPtr<IOleInPlaceUIWindow> MakeUiWindow(HWND hostWindow);

// Stores a method's answer, if the caller has given a place for it.
template <class T>
HRESULT Give(T* place, std::type_identity_t<T> answer, HRESULT status = S_OK) {
  if (!place) return E_POINTER;
  *place = answer;
  return status;
}

// The same with a new reference to an object that has been made on request.
template <class Interface>
HRESULT GiveObject(Interface** place, ComPtr<Interface> object) {
  if (!place) return E_POINTER;
  *place = object.Detach();
  return *place ? S_OK : E_OUTOFMEMORY;
}
