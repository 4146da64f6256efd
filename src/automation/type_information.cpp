#include "automation/type_information.h"

#include <array>
#include <span>

namespace {

constexpr WORD kMethodOrGet = INVOKE_FUNC | INVOKE_PROPERTYGET;
constexpr UINT kOtherHalfOfDual = static_cast<UINT>(-1);
constexpr SHORT kVariableArguments = -1;
constexpr USHORT kMaxNameMatches = 16;
// Aliases and nested scopes of a damaged library may form a circle.
constexpr int kMaxDepth = 32;

VARTYPE VarTypeOf(ITypeInfo& owner, const TYPEDESC& description, int depth = 0);

VARTYPE ReferencedVarType(ITypeInfo& owner, HREFTYPE reference, int depth) {
  ComPtr<ITypeInfo> type;
  if (FAILED(owner.GetRefTypeInfo(reference, type.Receive())) || !type) return VT_EMPTY;
  TypeAttributes attributes(type.Get());
  if (FAILED(type->GetTypeAttr(attributes.Receive()))) return VT_EMPTY;
  switch (attributes->typekind) {
    case TKIND_ENUM:
      return VT_I4;
    case TKIND_RECORD:
      return VT_RECORD;
    case TKIND_INTERFACE:
      return attributes->wTypeFlags & TYPEFLAG_FDUAL ? VT_DISPATCH : VT_UNKNOWN;
    case TKIND_DISPATCH:
      return VT_DISPATCH;
    case TKIND_COCLASS:
      return attributes->wTypeFlags & TYPEFLAG_FDISPATCHABLE ? VT_DISPATCH : VT_UNKNOWN;
    case TKIND_ALIAS:
      return VarTypeOf(*type.Get(), attributes->tdescAlias, depth);
    default:
      return VT_EMPTY;
  }
}

VARTYPE VarTypeOf(ITypeInfo& owner, const TYPEDESC& description, int depth) {
  if (++depth > kMaxDepth) return VT_EMPTY;
  switch (description.vt) {
    case VT_PTR:
      return VT_BYREF | VarTypeOf(owner, *description.lptdesc, depth);
    case VT_SAFEARRAY:
      return VT_ARRAY | VarTypeOf(owner, *description.lptdesc, depth);
    case VT_CARRAY:
      return VT_CARRAY | VarTypeOf(owner, description.lpadesc->tdescElem, depth);
    case VT_USERDEFINED:
      return ReferencedVarType(owner, description.hreftype, depth);
    case VT_VOID:
    case VT_HRESULT:
      return VT_EMPTY;
    default:
      return description.vt;
  }
}

Signature SignatureOf(ITypeInfo& owner, const FUNCDESC& function) {
  Signature signature{.id = function.memid,
                      .optionalCount = function.cParamsOpt,
                      .returnType = VarTypeOf(owner, function.elemdescFunc.tdesc),
                      .invokeKind = static_cast<WORD>(function.invkind)};
  for (const ELEMDESC& parameter : std::span(function.lprgelemdescParam, std::max<SHORT>(function.cParams, 0))) {
    const USHORT direction = parameter.paramdesc.wParamFlags & (PARAMFLAG_FIN | PARAMFLAG_FOUT);
    signature.parameters.push_back({VarTypeOf(owner, parameter.tdesc), direction});
  }
  return signature;
}

struct Binding {
  HRESULT status = S_OK;
  DESCKIND kind = DESCKIND_NONE;
  Signature signature;

  bool IsFunction() const { return kind == DESCKIND_FUNCDESC; }
  bool IsMember() const { return IsFunction() || kind == DESCKIND_VARDESC; }
};

// Looks a name up in a scope, and in the scopes that it leads to.
Binding Bind(ITypeComp& scope, std::wstring& name, WORD invokeKinds, int depth = 0) {
  const ULONG hash = LHashValOfNameSys(SYS_WIN32, LOCALE_USER_DEFAULT, name.c_str());
  Binding binding;
  ComPtr<ITypeInfo> owner;
  BINDPTR found{};
  binding.status = scope.Bind(name.data(), hash, invokeKinds, owner.Receive(), &binding.kind, &found);
  if (FAILED(binding.status) || !found.lptcomp) return {binding.status};

  if (binding.kind == DESCKIND_TYPECOMP) {
    const auto inner = ComPtr<ITypeComp>::Adopt(found.lptcomp);
    return depth < kMaxDepth ? Bind(*inner.Get(), name, invokeKinds, depth + 1) : Binding{};
  }
  if (!owner) return {};
  if (binding.IsFunction()) {
    FunctionDescription function(owner.Get());
    *function.Receive() = found.lpfuncdesc;
    binding.signature = SignatureOf(*owner.Get(), *function);
  } else if (binding.kind != DESCKIND_NONE) {
    VariableDescription variable(owner.Get());
    *variable.Receive() = found.lpvardesc;
    binding.signature.parameters = {{VarTypeOf(*owner.Get(), variable->elemdescVar.tdesc)}};
  }
  return binding;
}

HRESULT GetScope(ITypeInfo& type, ComPtr<ITypeComp>& scope) { return Filled(type.GetTypeComp(scope.Receive()), scope); }

// For a member that the object's own type does not show, such as one of another of its interfaces.
Binding BindInTypeLib(ITypeInfo& type, std::wstring& name, DISPID id) {
  MEMBERID member = id;
  if (wchar_t* text = name.data(); FAILED(type.GetIDsOfNames(&text, 1, &member))) member = id;

  ComPtr<ITypeLib> library;
  UINT index = 0;
  if (FAILED(type.GetContainingTypeLib(library.Receive(), &index)) || !library) return {};
  std::array<ITypeInfo*, kMaxNameMatches> types{};
  std::array<MEMBERID, kMaxNameMatches> members{};
  USHORT count = kMaxNameMatches;
  const ULONG hash = LHashValOfNameSys(SYS_WIN32, LOCALE_USER_DEFAULT, name.c_str());
  if (FAILED(library->FindName(name.data(), hash, types.data(), members.data(), &count))) return {};
  std::array<ComPtr<ITypeInfo>, kMaxNameMatches> matches;
  std::ranges::transform(std::span(types).first(std::min(count, kMaxNameMatches)), matches.begin(),
                         ComPtr<ITypeInfo>::Adopt);

  for (size_t i = 0; i < matches.size(); ++i) {
    ComPtr<ITypeComp> scope;
    if (!matches[i] || members[i] == MEMBERID_NIL || FAILED(GetScope(*matches[i].Get(), scope))) continue;
    Binding binding = Bind(*scope.Get(), name, kMethodOrGet);
    if (binding.IsFunction() ? binding.signature.id == member : binding.IsMember()) return binding;
  }
  return {};
}

}  // namespace

HRESULT GetImplementedType(ITypeInfo& type, UINT index, ComPtr<ITypeInfo>& implemented) {
  HREFTYPE reference = 0;
  const HRESULT status = type.GetRefTypeOfImplType(index, &reference);
  return FAILED(status) ? status : Filled(type.GetRefTypeInfo(reference, implemented.Receive()), implemented);
}

HRESULT ResolveDispatchType(IDispatch& object, ComPtr<ITypeInfo>& type) {
  UINT count = 0;
  HRESULT status = object.GetTypeInfoCount(&count);
  ComPtr<ITypeInfo> found;
  if (SUCCEEDED(status) && count > 0 && FAILED(object.GetTypeInfo(0, LOCALE_USER_DEFAULT, found.Receive()))) {
    found.Detach();
  }
  for (bool first = true; found && SUCCEEDED(status); first = false) {
    // `found` stays empty unless the other half of a dual interface fills it.
    const ComPtr<ITypeInfo> candidate = ComPtr<ITypeInfo>::Adopt(found.Detach());
    TypeAttributes attributes(candidate.Get());
    status = candidate->GetTypeAttr(attributes.Receive());
    if (FAILED(status)) break;
    if (attributes->typekind == TKIND_DISPATCH) type = candidate;
    if (first && attributes->typekind == TKIND_INTERFACE && (attributes->wTypeFlags & TYPEFLAG_FDUAL)) {
      status = GetImplementedType(*candidate.Get(), kOtherHalfOfDual, found);
    }
  }
  return status == E_NOTIMPL ? S_OK : status;
}

HRESULT MethodParamTypes(ITypeInfo& type, std::wstring name, DISPID id, Signature& signature) {
  ComPtr<ITypeComp> scope;
  if (const HRESULT status = GetScope(type, scope); FAILED(status)) return status;
  Binding binding = Bind(*scope.Get(), name, kMethodOrGet);
  if (SUCCEEDED(binding.status) && binding.kind == DESCKIND_NONE) binding = BindInTypeLib(type, name, id);
  if (!binding.IsMember()) return S_OK;
  signature = std::move(binding.signature);
  if (signature.optionalCount == kVariableArguments && !signature.parameters.empty()) signature.parameters.pop_back();
  return S_OK;
}

HRESULT PutParamTypes(ITypeInfo& type, std::wstring name, Signature& signature) {
  ComPtr<ITypeComp> scope;
  if (const HRESULT status = GetScope(type, scope); FAILED(status)) return status;
  Binding byValue = Bind(*scope.Get(), name, INVOKE_PROPERTYPUT);
  Binding byReference = Bind(*scope.Get(), name, INVOKE_PROPERTYPUTREF);
  if (!byValue.IsMember()) {
    if (byReference.IsMember()) signature = std::move(byReference.signature);
    return S_OK;
  }
  signature = std::move(byValue.signature);
  if (byReference.IsFunction() && !byReference.signature.parameters.empty()) {
    signature.putRefType = byReference.signature.parameters.back().type;
    signature.putRefKind = byReference.signature.invokeKind;
  }
  return S_OK;
}

HRESULT FindEventMember(ITypeInfo& source, std::wstring name, Signature& signature) {
  ComPtr<ITypeComp> scope;
  if (const HRESULT status = GetScope(source, scope); FAILED(status)) return status;
  Binding binding = Bind(*scope.Get(), name, kMethodOrGet);
  if (!binding.IsFunction()) return binding.status == E_OUTOFMEMORY ? E_OUTOFMEMORY : DISP_E_MEMBERNOTFOUND;
  signature = std::move(binding.signature);
  return S_OK;
}
