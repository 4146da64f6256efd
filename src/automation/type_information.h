// What type libraries say about objects and their members.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "base/com_ptr.h"

// A description that a type lends out until the end of the scope.
template <class Description, auto Return>
class Lent {
 public:
  explicit Lent(ITypeInfo* type) : type_(type) {}
  Lent(const Lent&) = delete;
  ~Lent() {
    if (description_) (type_.Get()->*Return)(description_);
  }

  Description** Receive() { return &description_; }
  const Description* operator->() const { return description_; }
  const Description& operator*() const { return *description_; }

 private:
  ComPtr<ITypeInfo> type_;
  Description* description_ = nullptr;
};
using TypeAttributes = Lent<TYPEATTR, &ITypeInfo::ReleaseTypeAttr>;
using FunctionDescription = Lent<FUNCDESC, &ITypeInfo::ReleaseFuncDesc>;
using VariableDescription = Lent<VARDESC, &ITypeInfo::ReleaseVarDesc>;

// The status of a call that was to fill `answer`, made a failure when a server claims success and gives nothing.
template <class Interface>
HRESULT Filled(HRESULT status, const ComPtr<Interface>& answer) {
  return SUCCEEDED(status) && !answer ? E_POINTER : status;
}

struct Parameter {
  VARTYPE type = VT_EMPTY;  // VT_EMPTY when it is not known
  USHORT flags = 0;         // PARAMFLAG_FIN and PARAMFLAG_FOUT

  // A parameter that declares no direction has both.
  bool IsIn() const { return flags != PARAMFLAG_FOUT; }
  bool IsOut() const { return flags != PARAMFLAG_FIN; }
};

// A member as its type declares it. A member without a declaration has no parameters.
struct Signature {
  DISPID id = DISPID_UNKNOWN;
  std::vector<Parameter> parameters;  // without the array that stands for a variable list of arguments
  int optionalCount = 0;
  VARTYPE returnType = VT_EMPTY;
  WORD invokeKind = 0;
  // Of a property that can be put both by value and by reference: the second way.
  VARTYPE putRefType = VT_EMPTY;
  WORD putRefKind = 0;

  Parameter At(size_t index) const { return index < parameters.size() ? parameters[index] : Parameter{}; }
};

// The object's dispatch type; it stays null for an object without one.
HRESULT ResolveDispatchType(IDispatch& object, ComPtr<ITypeInfo>& type);
// The type that a coclass or a dual interface implements under that index.
HRESULT GetImplementedType(ITypeInfo& type, UINT index, ComPtr<ITypeInfo>& implemented);

// These leave the signature empty, and succeed, for a member that the type does not declare.
HRESULT MethodParamTypes(ITypeInfo& type, std::wstring name, DISPID id, Signature& signature);
HRESULT PutParamTypes(ITypeInfo& type, std::wstring name, Signature& signature);
// DISP_E_MEMBERNOTFOUND when the source interface has no such method.
HRESULT FindEventMember(ITypeInfo& source, std::wstring name, Signature& signature);
