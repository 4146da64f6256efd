// The dispatch objects that the engine itself offers to servers and scripts.
#pragma once

#include <windows.h>

#include <span>
#include <string_view>

#include "automation/counted.h"

// Has no type information.
class OwnDispatch : public Counted<IDispatch> {
 public:
  STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }

 protected:
  explicit OwnDispatch(const IID& alias = IID_IDispatch) : Counted(alias) {}
};

// An object with a fixed table of members.
class CPrivDisp : public OwnDispatch {
 public:
  struct Member {
    std::wstring_view name;
    DISPID id;
    WORD kinds;  // DISPATCH_METHOD, DISPATCH_PROPERTYGET or DISPATCH_PROPERTYPUT
    UINT argumentCount;
  };

  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* parameters, VARIANT* result, EXCEPINFO*,
                      UINT*) override;

 protected:
  explicit CPrivDisp(std::span<const Member> members) : members_(members) {}

  // The arguments, as many as the member's row says, come last first. The result starts empty.
  virtual HRESULT CallMember(const Member& member, const VARIANT* arguments, VARIANT& result) = 0;

 private:
  std::span<const Member> members_;
};
