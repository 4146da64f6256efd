#include "automation/dotnet/reflection.h"

#include "automation/com_errors.h"
#include "automation/type_information.h"

UniqueSafeArray MakeVector(VARTYPE type, size_t count) {
  UniqueSafeArray vector(SafeArrayCreateVector(type, 0, static_cast<ULONG>(count)));
  if (!vector) throw std::bad_alloc();
  return vector;
}

std::span<IUnknown*> InterfacesIn(const UniqueSafeArray& array) {
  const SAFEARRAY* vector = array.Get();
  if (!vector || vector->cDims != 1 || !(vector->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH))) return {};
  return {static_cast<IUnknown**>(vector->pvData), vector->rgsabound[0].cElements};
}

// Reflection wraps what a member throws in an exception of its own, which says nothing.
ClrOutcome::ClrOutcome(HRESULT result) : status(result) {
  ComPtr<IErrorInfo> info;
  if (!Failed() || GetErrorInfo(0, info.Receive()) != S_OK) return;
  ComPtr<ClrException> inner;
  if (const auto exception = ComPtr<ClrException>::Query(info.Get())) exception->GetInnerException(inner.Receive());
  if (inner) {
    inner->GetSource(source.Receive());
    inner->GetMessageText(message.Receive());
  } else {
    info->GetSource(source.Receive());
    info->GetDescription(message.Receive());
  }
}

ComPtr<ClrType> RuntimeTypeOf(IUnknown* object) {
  ComPtr<ClrType> type;
  if (const auto managed = ComPtr<ClrObject>::Query(object)) managed->GetType(type.Receive());
  return type;
}

HRESULT ClrDomain::FindType(BSTR name, FoundType& found) const {
  UniqueSafeArray assemblies;
  if (const HRESULT status = domain->GetAssemblies(assemblies.Receive()); FAILED(status)) return status;
  for (IUnknown* assembly : InterfacesIn(assemblies)) {
    if (FAILED(QueryInto(assembly, found.assembly))) continue;
    if (SUCCEEDED(found.assembly->GetType(name, found.type.Receive())) && found.type) return S_OK;
  }
  return kClrTypeNotFound;
}

HRESULT ClrDomain::GetCoreType(std::wstring_view name, ComPtr<ClrType>& type) const {
  return Filled(mscorlib->GetType(MakeBstr(name).Get(), type.Receive()), type);
}

HRESULT ClrDomain::MakeArrayType(ComPtr<ClrType>& type) const {
  ComPtr<ClrType> typeOfTypes;
  HRESULT status = GetCoreType(L"System.Type", typeOfTypes);
  if (FAILED(status)) return status;
  IUnknown* element = type.Get();
  Variant made;
  status = typeOfTypes->InvokeMember(MakeBstr(L"MakeArrayType").Get(), kBindInvokeMethod,
                                     VariantView(VT_UNKNOWN, &element), MakeVector(VT_VARIANT).Get(), &made);
  return FAILED(status) ? status : QueryInto(IsInterfaceType(made.vt) ? made.punkVal : nullptr, type);
}
