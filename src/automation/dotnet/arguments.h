// The arguments of .NET members and constructors, and the casts that give them explicit types.
#pragma once

#include <vector>

#include "automation/dotnet/reflection.h"
#include "core/bds.h"

// A view of what a value stands for in the runtime: the value in a cast, the object in a wrapper, else itself.
const VARIANT& ClrValueOf(const VARIANT& value);

// Makes a value with a VARIANT into a VT_UNKNOWN that carries it together with the name of a .NET type.
HRESULT MakeTypeCast(std::wstring_view typeName, Value& value);

// The Type[] and the Object[] of one call.
class ClrArgVector {
 public:
  ClrArgVector(const ClrDomain& domain, size_t count);

  // Takes the arguments in the script's order.
  HRESULT Add(const VARIANT& argument);

  SAFEARRAY* Types() const { return types_.Get(); }
  SAFEARRAY* Values() const { return values_.Get(); }
  ClrType* TypeAt(size_t index) const { return static_cast<ClrType*>(InterfacesIn(types_)[index]); }
  VARIANT& ValueAt(size_t index) const { return static_cast<VARIANT*>(Values()->pvData)[index]; }
  size_t Count() const { return count_; }
  // Whether any argument has an explicit type, so that the runtime must not choose another overload.
  bool IsTyped() const { return typed_; }

 private:
  HRESULT FindTypeOf(const VARIANT& argument, ComPtr<ClrType>& type);

  const ClrDomain& domain_;
  std::vector<UniqueTaskMemory<INT_PTR>> pointerCells_;
  UniqueSafeArray types_;
  UniqueSafeArray values_;
  size_t count_ = 0;
  bool typed_ = false;
};
