// The dispatch objects through which scripts reach the members of .NET objects, by reflection.
#pragma once

#include "automation/dotnet/reflection.h"

// A wrapper of a copy of the object, which is VT_EMPTY for one that stands for the type's static members.
HRESULT MakeClrWrapper(const ClrDomain& domain, const VARIANT& object, ComPtr<ClrType> type,
                       ComPtr<IDispatch>& wrapper);

// The object in a wrapper, for as long as that lives; null for any other dispatch interface.
const VARIANT* WrappedClrObject(IDispatch* dispatch);
