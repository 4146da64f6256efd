// Safe arrays in script values. Both kinds of array keep their order in memory, so a script sees the dimensions of a
// safe array in reverse, and counts each from 0.
#pragma once

#include <optional>

#include "automation/variants.h"
#include "core/bds.h"
#include "core/values/arrays.h"

// A view of the safe array in a value. Without an array there are no dimensions and no elements.
struct SafeArrayShape {
  SAFEARRAY* array = nullptr;
  VARTYPE elementType = VT_EMPTY;
  int dimensions = 0;
  ArraySizes sizes{};  // in the script's order
  size_t count = 0;

  std::string_view Bytes() const {
    return count > 0 ? std::string_view(static_cast<char*>(array->pvData), count * array->cbElements) : "";
  }
};

// All of these set the error word when they fail, and take values that hold an array of the right kind.
std::optional<SafeArrayShape> ShapeOf(BDS& bds, const ValueCell& value);
bool ArrayToSafeArray(BDS& bds, Value& value, VARTYPE type);
bool VariantToArray(BDS& bds, Value& value);
bool SafeArrayElementGet(BDS& bds, const ValueCell& value, const Subscripts& subscripts, Value& element);

// A new vector of VT_UI1 or VT_I1 with a copy of the bytes, or with zeros when there are none.
std::optional<VARIANT> MakeByteArray(BDS& bds, VARTYPE type, size_t size, const void* bytes);

// ArrInfo's figures for a safe array, or 0 with the error word set.
int CmdArrInfoSafeArray(BDS& bds, const ValueCell& value, int request);

// With "[" as the current token, for a variable that holds a safe array. Get leaves "]" current; Put carries out the
// whole assignment.
bool ComArrayElementGet(BDS& bds, const Origin& variable, Value& result);
bool ComArrayElementPut(BDS& bds, const Origin& variable, Value& result);

// With "[" current or next, reads the subscripts without looking at any array, and leaves "]" current.
std::optional<Subscripts> ReadSubscripts(BDS& bds);
