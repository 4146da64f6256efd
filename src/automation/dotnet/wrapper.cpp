#include "automation/dotnet/wrapper.h"

#include "automation/com_errors.h"
#include "automation/dotnet/arguments.h"
#include "automation/own_dispatch.h"
#include "automation/type_information.h"

namespace {

constexpr IID kWrapperId = {0x2f8e1a07, 0xc5b3, 0x4d6a, {0xb2, 0x4e, 0x90, 0x17, 0xfa, 0x3c, 0x58, 0xd1}};
constexpr WORD kEitherPut = DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF;
constexpr WORD kCallOrGet = DISPATCH_METHOD | DISPATCH_PROPERTYGET;

HRESULT CheckCall(WORD flags, const DISPPARAMS& parameters) {
  const bool isPut = flags & kEitherPut;
  if (parameters.cNamedArgs > parameters.cArgs || flags == 0 || (flags & ~(isPut ? kEitherPut : kCallOrGet))) {
    return E_INVALIDARG;
  }
  if (parameters.cNamedArgs == 0) return isPut ? DISP_E_PARAMNOTOPTIONAL : S_OK;
  const bool namesValue = parameters.cNamedArgs == 1 && *parameters.rgdispidNamedArgs == DISPID_PROPERTYPUT;
  return isPut && namesValue ? S_OK : E_INVALIDARG;
}

std::optional<BindingFlags> ChooseAccess(MemberType member, WORD flags, UINT argumentCount) {
  const bool isPut = flags & kEitherPut;
  if (isPut && argumentCount > 1) return std::nullopt;
  if (member == MemberType::Property) return isPut ? kBindSetProperty : kBindGetProperty;
  if (member == MemberType::Field) return isPut ? kBindSetField : kBindGetField;
  if (member == MemberType::Method && (flags & DISPATCH_METHOD)) return kBindInvokeMethod;
  return std::nullopt;
}

class CDotNetDisp final : public OwnDispatch {
 public:
  CDotNetDisp(ClrDomain domain, ComPtr<ClrType> type)
      : OwnDispatch(kWrapperId), domain_(std::move(domain)), type_(std::move(type)) {}

  STDMETHODIMP QueryInterface(REFIID id, void** answer) override {
    return id == __uuidof(ClrType) ? type_->QueryInterface(id, answer) : OwnDispatch::QueryInterface(id, answer);
  }

  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }

  STDMETHODIMP GetTypeInfo(UINT index, LCID, ITypeInfo** type) override {
    if (const HRESULT status = CheckCaller(IID_NULL, type); FAILED(status)) return status;
    *type = nullptr;
    return index != 0 ? DISP_E_BADINDEX : E_NOTIMPL;
  }

  STDMETHODIMP GetIDsOfNames(REFIID reserved, LPOLESTR* names, UINT count, LCID, DISPID* ids) override try {
    if (const HRESULT status = CheckCaller(reserved, ids); FAILED(status)) return status;
    if (!names || count == 0) return DISP_E_UNKNOWNNAME;
    std::fill_n(ids, count, DISPID_UNKNOWN);
    const HRESULT status = FindMember(CText(*names), *ids);
    return SUCCEEDED(status) && count > 1 ? DISP_E_UNKNOWNNAME : status;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }

  STDMETHODIMP Invoke(DISPID id, REFIID reserved, LCID, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                      EXCEPINFO* exception, UINT*) override try {
    if (result) VariantInit(result);
    if (exception) *exception = {};
    HRESULT status = CheckCaller(reserved, parameters);
    if (SUCCEEDED(status)) status = CheckCall(flags, *parameters);
    if (FAILED(status)) return status;

    Variant answer;
    ClrOutcome outcome = id == DISPID_NEWENUM ? GetEnumerator(answer) : Access(id, flags, *parameters, result, answer);
    if (!outcome.Failed() && result) *result = answer.Release();
    if (!exception || !outcome.Failed() || HRESULT_FACILITY(outcome.status) != FACILITY_URT) return outcome.status;
    exception->bstrSource = outcome.source.Release();
    exception->bstrDescription = outcome.message.Release();
    exception->scode = outcome.status;
    return DISP_E_EXCEPTION;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }

  Variant object;

 private:
  struct Member {
    UniqueBstr name;
    MemberType type;
  };

  HRESULT CheckCaller(REFIID reserved, const void* required) const {
    if (GetCurrentThreadId() != owner_) return E_UNEXPECTED;
    if (reserved != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    return required ? S_OK : E_POINTER;
  }

  HRESULT FindMember(std::wstring_view name, DISPID& id) {
    const auto known = std::ranges::find(members_, name, [](const Member& row) { return BstrText(row.name.Get()); });
    const auto index = static_cast<DISPID>(known - members_.begin());
    const HRESULT status = known != members_.end() ? S_OK : AddMember(name);
    if (SUCCEEDED(status)) id = index;
    return status;
  }

  HRESULT AddMember(std::wstring_view name) {
    Member member{MakeBstr(name)};
    UniqueSafeArray matches;
    HRESULT status = type_->GetMember(member.name.Get(), matches.Receive());
    if (FAILED(status)) return status;
    if (InterfacesIn(matches).empty()) return DISP_E_UNKNOWNNAME;
    ComPtr<ClrMemberInfo> first;
    status = QueryInto(InterfacesIn(matches).front(), first);
    if (SUCCEEDED(status)) status = first->GetMemberType(&member.type);
    if (SUCCEEDED(status)) members_.push_back(std::move(member));
    return status;
  }

  ClrOutcome GetEnumerator(Variant& answer) const {
    const auto collection = ComPtr<ClrEnumerable>::Query(IsInterfaceType(object.vt) ? object.punkVal : nullptr);
    if (!collection) return E_NOINTERFACE;
    ComPtr<IEnumVARIANT> enumerator;
    const HRESULT status = Filled(collection->GetEnumerator(enumerator.Receive()), enumerator);
    answer.vt = VT_UNKNOWN;
    answer.punkVal = enumerator.Detach();
    return status;
  }

  ClrOutcome Access(DISPID id, WORD flags, const DISPPARAMS& parameters, bool wantsResult, Variant& answer) const {
    if (id < 0 || std::cmp_greater_equal(id, members_.size())) return DISP_E_MEMBERNOTFOUND;
    const BSTR name = members_[id].name.Get();
    const auto access = ChooseAccess(members_[id].type, flags, parameters.cArgs);
    if (!wantsResult && (access == kBindGetProperty || access == kBindGetField)) return S_OK;
    if (!access) return DISP_E_TYPEMISMATCH;

    ClrArgVector arguments(domain_, parameters.cArgs);
    for (UINT slot = parameters.cArgs; slot-- > 0;) {
      if (const HRESULT status = arguments.Add(parameters.rgvarg[slot]); FAILED(status)) return status;
    }
    const auto method = Resolve(name, *access, arguments);
    const bool needsMethod = access == kBindInvokeMethod || access == kBindSetProperty;
    if (!method && needsMethod && arguments.IsTyped()) return kClrSignatureNotFound;

    ClrOutcome outcome = CallWithFallback(
        static_cast<bool>(method), [&] { return method->Invoke(object, *access, arguments.Values(), &answer); },
        [&] { return type_->InvokeMember(name, *access, object, arguments.Values(), &answer); });
    if (outcome.Failed() || !IsInterfaceType(answer.vt) || (flags & kEitherPut)) return outcome;
    return WrapResult(name, *access, method.Get(), answer);
  }

  // The method or setter for exactly these types of arguments, if there is one.
  ComPtr<ClrMethodInfo> Resolve(BSTR name, BindingFlags access, const ClrArgVector& arguments) const {
    ComPtr<ClrMethodInfo> method;
    if (access == kBindInvokeMethod) {
      type_->GetMethod(name, arguments.Types(), method.Receive());
    } else if (access == kBindSetProperty) {
      ComPtr<ClrPropertyInfo> property;
      type_->GetProperty(name, arguments.TypeAt(0), MakeVector(VT_UNKNOWN).Get(), property.Receive());
      if (property) property->GetSetMethod(method.Receive());
    }
    return method;
  }

  // An object that cannot tell its type has the one that the member declares.
  HRESULT WrapResult(BSTR name, BindingFlags access, ClrMethodInfo* method, Variant& answer) const {
    auto type = RuntimeTypeOf(answer.punkVal);
    if (!type && access == kBindGetProperty) {
      ComPtr<ClrPropertyInfo> property;
      type_->GetProperty(name, property.Receive());
      if (property) property->GetPropertyType(type.Receive());
    } else if (!type && method) {
      method->GetReturnType(type.Receive());
    } else if (!type) {
      return S_OK;
    }
    ComPtr<IDispatch> wrapper;
    const HRESULT status = type ? MakeClrWrapper(domain_, answer, std::move(type), wrapper) : DISP_E_TYPEMISMATCH;
    VariantClear(&answer);
    answer.vt = VT_DISPATCH;
    answer.pdispVal = wrapper.Detach();
    return status;
  }

  const ClrDomain domain_;
  const ComPtr<ClrType> type_;
  const DWORD owner_ = GetCurrentThreadId();
  std::vector<Member> members_;  // by DISPID
};

}  // namespace

HRESULT MakeClrWrapper(const ClrDomain& domain, const VARIANT& object, ComPtr<ClrType> type,
                       ComPtr<IDispatch>& wrapper) {
  auto made = ComPtr<CDotNetDisp>::Adopt(new CDotNetDisp(domain, std::move(type)));
  const HRESULT status = CopyDereferenced(object, made->object);
  if (SUCCEEDED(status)) wrapper = ComPtr<IDispatch>::Adopt(made.Detach());
  return status;
}

const VARIANT* WrappedClrObject(IDispatch* dispatch) {
  ComPtr<CDotNetDisp> wrapper;
  if (dispatch) dispatch->QueryInterface(kWrapperId, wrapper.ReceiveVoid());
  return wrapper ? &wrapper->object : nullptr;
}
