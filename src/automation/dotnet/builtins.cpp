// ObjectClrOption, ObjectClrNew and ObjectClrType.
#include "automation/com_errors.h"
#include "automation/dotnet/arguments.h"
#include "automation/dotnet/host.h"
#include "automation/dotnet/wrapper.h"
#include "automation/objects.h"
#include "automation/ole.h"
#include "automation/variant_values.h"
#include "core/language/call.h"
#include "core/values/conversion.h"

namespace {

void ObjectClrOption(Call& call) {
  BDS& bds = call.bds;
  const auto value = RequireOle(bds) ? RequireText<wchar_t>(bds, call.Arg(2)) : std::nullopt;
  if (!value) return;
  CDotNet& host = bds.State<CDotNet>();
  const auto option = call.Text<wchar_t>(1);
  if (EqualsNoCase(option, L"use")) return call.Return(host.Initialize(bds) && host.LoadAssembly(bds, *value));

  const bool isVersion = EqualsNoCase(option, L"version");
  if (!isVersion && !EqualsNoCase(option, L"appbase")) return call.Fail(Message::ClrUnknownRuntimeOption);
  if (host.IsInitialized()) return call.Fail(Message::ClrRuntimeAlreadyLoaded);
  (isVersion ? host.version : host.baseFolder) = *value;
  call.Return(1);
}

bool Affirms(ClrType& type, HRESULT (ClrType::*property)(VARIANT_BOOL*)) {
  VARIANT_BOOL answer = VARIANT_FALSE;
  return SUCCEEDED((type.*property)(&answer)) && answer;
}

bool HasConstructors(ClrType& type) {
  UniqueSafeArray published;
  if (FAILED(type.GetConstructors(published.Receive()))) return false;
  if (!InterfacesIn(published).empty()) return true;
  ComPtr<ClrConstructorInfo> hidden;
  type.GetConstructor(kBindAnyInstanceMember, MakeVector(VT_UNKNOWN).Get(), hidden.Receive());
  return static_cast<bool>(hidden);
}

// For a type such as Int32. Only its default value tells which variant type stands for it.
ClrOutcome ConvertToValueType(const FoundType& found, BSTR name, VARIANT& argument, Variant& instance) {
  Variant model;
  const HRESULT status = found.assembly->CreateInstance(name, nullptr, &model);
  return FAILED(status) ? status : VariantChangeType(&instance, &argument, 0, model.vt);
}

ClrOutcome Construct(const FoundType& found, BSTR name, bool hasConstructors, const ClrArgVector& arguments,
                     Variant& instance) {
  ComPtr<ClrConstructorInfo> constructor;
  if (hasConstructors) {
    found.type->GetConstructor(kBindConstruction, arguments.Types(), constructor.Receive());
    if (!constructor && arguments.IsTyped()) return kClrSignatureNotFound;
  }
  return CallWithFallback(
      static_cast<bool>(constructor), [&] { return constructor->Invoke(arguments.Values(), &instance); },
      [&] { return found.assembly->CreateInstance(name, arguments.Values(), &instance); });
}

// The instance stays empty for a type that can have none.
ClrOutcome Instantiate(const FoundType& found, BSTR name, const ClrArgVector& arguments, Variant& instance) {
  ClrType& type = *found.type.Get();
  if (Affirms(type, &ClrType::IsAbstract)) return S_OK;
  const bool isValueType = Affirms(type, &ClrType::IsValueType);
  const bool hasConstructors = HasConstructors(type);
  if (!isValueType && !(hasConstructors && Affirms(type, &ClrType::IsClass))) return S_OK;

  ClrOutcome outcome = !hasConstructors && arguments.Count() == 1
                           ? ConvertToValueType(found, name, arguments.ValueAt(0), instance)
                           : Construct(found, name, hasConstructors, arguments, instance);
  if (!outcome.Failed() && (instance.vt == VT_EMPTY || instance.vt == VT_NULL)) return E_FAIL;
  return outcome;
}

ClrOutcome CreateClassInstance(BDS& bds, const ClrDomain& domain, BSTR name, std::span<Value> values,
                               ComPtr<IDispatch>& wrapper) {
  FoundType found;
  if (const HRESULT status = domain.FindType(name, found); FAILED(status)) return status;
  ClrArgVector arguments(domain, values.size());
  for (Value& value : values) {
    if (!ToVariantType(bds, value, VT_EMPTY)) return E_FAIL;
    const HRESULT status = IsByRef(value.variant) ? E_INVALIDARG : arguments.Add(value.variant);
    if (FAILED(status)) return status;
  }
  Variant instance;
  if (ClrOutcome outcome = Instantiate(found, name, arguments, instance); outcome.Failed()) return outcome;
  return MakeClrWrapper(domain, instance, found.type, wrapper);
}

void ObjectClrNew(Call& call) {
  BDS& bds = call.bds;
  CDotNet& host = bds.State<CDotNet>();
  if (!RequireOle(bds) || !host.Initialize(bds)) return;
  const UniqueBstr name = MakeBstr(call.Text<wchar_t>(1));
  ComPtr<IDispatch> wrapper;
  const ClrOutcome outcome = CreateClassInstance(bds, host.Domain(), name.Get(), call.Arguments().subspan(1), wrapper);
  if (!outcome.Failed()) {
    MakeObject(bds, std::move(wrapper), call.Result());
  } else if (!bds.Failed()) {
    FailClr(bds, outcome, "CDotNet::CreateClassInstance", Message::ClrTypeCreationFailed);
  }
}

// An object is seen as the named type at once. Anything else carries the name until it is passed to the runtime.
HRESULT CreateCastObject(BDS& bds, std::wstring_view name, Value& value) {
  const CDotNet& host = bds.State<CDotNet>();
  const VARIANT plain = Dereferenced(value.variant);
  const VARIANT& content = ClrValueOf(plain);
  const bool isObject = plain.vt == VT_DISPATCH || IsInterfaceType(content.vt) || content.vt == VT_RECORD;
  FoundType found;
  if (!isObject || !host.IsInitialized() || FAILED(host.Domain().FindType(MakeBstr(name).Get(), found))) {
    return MakeTypeCast(name, value);
  }
  ComPtr<IDispatch> wrapper;
  const HRESULT status = MakeClrWrapper(host.Domain(), content, found.type, wrapper);
  if (SUCCEEDED(status)) MakeObject(bds, std::move(wrapper), value);
  return status;
}

void ObjectClrType(Call& call) {
  BDS& bds = call.bds;
  Value& value = call.Arg(2);
  if (!RequireOle(bds)) return;
  const HRESULT status =
      ToVariantType(bds, value, VT_EMPTY) ? CreateCastObject(bds, call.Text<wchar_t>(1), value) : DISP_E_TYPEMISMATCH;
  if (bds.Failed()) return;
  if (FAILED(status)) return call.Fail(MapComError(status, "CDotNet::CreateCastObject"));
  value.origin = {};
  call.Return(std::move(value));
}

const PostingBuiltinGroup kClrBuiltins = {
    {Keyword::ObjectClrNew, ObjectClrNew},
    {Keyword::ObjectClrOption, ObjectClrOption},
    {Keyword::ObjectClrType, ObjectClrType},
};

}  // namespace
