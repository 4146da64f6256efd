// What all parts of the .NET host need of the runtime: its arrays, its exceptions and its types.
#pragma once

#include <span>

#include "automation/dotnet/interfaces.h"
#include "automation/variants.h"
#include "base/com_ptr.h"

using UniqueSafeArray = Owned<SAFEARRAY*, SafeArrayDestroy>;

UniqueSafeArray MakeVector(VARTYPE type, size_t count = 0);
// Empty for anything but a one-dimensional array of interfaces.
std::span<IUnknown*> InterfacesIn(const UniqueSafeArray& array);

template <class Interface>
HRESULT QueryInto(IUnknown* object, ComPtr<Interface>& answer) {
  answer = ComPtr<Interface>::Query(object);
  return answer ? S_OK : E_NOINTERFACE;
}

// How a call into the runtime ended. A failure takes the texts of the thread's exception, before another replaces it.
struct ClrOutcome {
  ClrOutcome(HRESULT result = S_OK);

  bool Failed() const { return FAILED(status); }

  HRESULT status;
  UniqueBstr source;
  UniqueBstr message;
};

// Calls the member that was resolved, if any. Failing that, `byName` lets the runtime choose one, unless the member has
// run and thrown. Of two failures the first counts.
template <class Resolved, class ByName>
ClrOutcome CallWithFallback(bool isResolved, Resolved resolved, ByName byName) {
  constexpr auto kTargetHasThrown = static_cast<HRESULT>(0x80131604);
  if (!isResolved) return byName();
  ClrOutcome first = resolved();
  if (!first.Failed() || first.status == kTargetHasThrown) return first;
  ClrOutcome second = byName();
  return std::move(second.Failed() ? first : second);
}

// The type of a .NET object; null for any other.
ComPtr<ClrType> RuntimeTypeOf(IUnknown* object);

struct FoundType {
  ComPtr<ClrType> type;
  ComPtr<ClrAssembly> assembly;
};

// An instance's application domain.
struct ClrDomain {
  // The first of the loaded assemblies that knows the name; kClrTypeNotFound when none does.
  HRESULT FindType(BSTR name, FoundType& found) const;
  HRESULT GetCoreType(std::wstring_view name, ComPtr<ClrType>& type) const;
  // Replaces a type by that of its arrays.
  HRESULT MakeArrayType(ComPtr<ClrType>& type) const;

  ComPtr<ClrAppDomain> domain;
  ComPtr<ClrAssembly> mscorlib;
};
