// Conversions between script values and VARIANTs.
#pragma once

#include "automation/variants.h"
#include "core/bds.h"

// A view of the value's VARIANT with references followed; VT_EMPTY for a value without one.
inline VARIANT PlainVariant(const ValueCell& value) {
  return Is(value, ORN_VARIANT) ? Dereferenced(value.variant) : VARIANT{};
}

// The value takes over the VARIANT in place of all that it held, and keeps its origin.
inline void SetVariant(Value& value, const VARIANT& variant) {
  const Restorer origin(value.origin);
  value.Adopt({.variant = variant, .flags = ORN_VARIANT});
}

// These are false for a value without the VARIANT flag.
bool IsBstrValue(const ValueCell& value);
bool HoldsSafeArray(const ValueCell& value);
// Whether the number in the VARIANT has a fraction, or is too large for an integer.
bool ValueNeedsFloat(const ValueCell& value);

// Converts a VARIANT value in place to ORN_INT, ORN_FLOAT, ORN_STRING, ORN_UNICODE or, from a safe array, ORN_ARRAY.
// False, perhaps without an error, for other values and for a VARIANT that has no such form.
bool CoerceValueType(BDS& bds, uint32_t scriptType, Value& value);
// The same, to the script type that the VARIANT's own type stands for.
bool CoerceToNaturalType(BDS& bds, Value& value);

// Makes the value a VARIANT value with a by-value copy of somebody else's VARIANT.
bool SetVariantCopy(BDS& bds, Value& value, const VARIANT& variant, const char* operation = "VariantCopy");
// The same, but a VARIANT with a dispatch interface gives an object value. This is how results reach scripts.
bool FromVariant(BDS& bds, Value& value, const VARIANT& variant, const char* operation = "VariantCopy");
// The same for a VARIANT that is no longer needed.
bool FromVariant(BDS& bds, Value& value, Variant&& variant);

// Gives the value a VARIANT of that type, or of its natural type for VT_EMPTY, that may be handed to a server. The type
// is a wish: a text that is no date stays a text, an array stays an array, and a value without a VARIANT form, such as
// a file handle, gets the marker of an omitted argument beside its own flags. A failure need not set the error word.
bool ToVariantType(BDS& bds, Value& value, VARTYPE type);
// The same where the data must be of exactly that type, unless it is VT_VARIANT. The result is never by-reference, and
// a failure sets the error word.
bool ToExactVariantType(BDS& bds, Value& value, VARTYPE type);

// Makes the value a VARIANT of that type without data, for a server to fill.
bool MakeEmptyOfType(Value& value, VARTYPE type);

// A VARIANT value becomes a script array when it holds a safe array, else gains its natural type. Others stay.
bool CoerceVariantForArray(BDS& bds, Value& value);
