// VARIANTs as such, and the two ways in which those of script values differ from anybody else's:
//  - A by-reference one points to a block that belongs to it, and never to another by-reference VARIANT.
//  - Copies share a safe array, whose lock count is the number of further holders. UnshareArray comes before a write.
#pragma once

#include <windows.h>

#include <optional>
#include <string_view>
#include <utility>

#include "base/owners.h"

// Owns an ordinary VARIANT, as a server fills and frees it.
struct Variant : VARIANT {
  Variant() : VARIANT{} {}
  Variant(const Variant&) = delete;
  ~Variant() { VariantClear(this); }

  [[nodiscard]] VARIANT Release() { return std::exchange<VARIANT, VARIANT>(*this, {}); }
};

constexpr VARTYPE WithoutByRef(VARTYPE type) { return type & ~VT_BYREF; }
constexpr bool IsInterfaceType(VARTYPE type) { return type == VT_DISPATCH || type == VT_UNKNOWN; }
inline bool IsByRef(const VARIANT& variant) { return (variant.vt & VT_BYREF) != 0; }

// A zero or a null pointer of the type.
inline VARIANT EmptyVariant(VARTYPE type) {
  VARIANT variant{};
  variant.vt = type;
  return variant;
}

inline VARIANT BoolVariant(bool value) {
  VARIANT variant = EmptyVariant(VT_BOOL);
  variant.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  return variant;
}

// What COM takes for an optional argument that was not given.
VARIANT OmittedArgument();
bool IsOmittedArgument(const VARIANT& variant);

// The bytes that data of the type takes in an array or behind a reference; 0 for a type without data.
size_t VarTypeSize(VARTYPE type);
// Where in the VARIANT data of that type lies.
void* VariantDataPointer(VARIANT& variant, VARTYPE type);
// A VARIANT with the bytes at `data`. It does not own what they point to.
VARIANT VariantView(VARTYPE type, const void* data);
// Swaps the data of a by-value VARIANT of that type with the bytes at `data`, and with them who owns what.
void ExchangeData(VARIANT& variant, VARTYPE type, void* data);
// The view of what a by-reference VARIANT refers to, VT_EMPTY for a null reference; any other VARIANT as it is.
VARIANT Dereferenced(const VARIANT& variant);
// Makes the empty `to` an ordinary by-value copy of any VARIANT.
HRESULT CopyDereferenced(const VARIANT& from, VARIANT& to);

UniqueBstr MakeBstr(std::wstring_view text);
inline std::wstring_view BstrText(BSTR text) { return {text, SysStringLen(text)}; }

// ---- The VARIANTs of script values ----

// Moves a by-value VARIANT's data into a block. False unless `type` is a reference to its type or to a VARIANT.
bool MakeByRef(VARIANT& variant, VARTYPE type);
void VariantUnByRef(VARIANT& variant);
// `to` must be empty.
HRESULT CopyVariantValue(const VARIANT& from, VARIANT& to);
void ReleaseVariant(VARIANT& variant);
HRESULT UnshareArray(VARIANT& variant);
