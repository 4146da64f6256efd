#include "automation/type_names.h"

#include "base/text.h"
#include "orn/orn.h"

namespace {

// What may be done with a name. The first two are the classes that MyVariantStrToNum tells.
enum Use { kIntegerClass = 1, kStringClass = 2, kParsed, kShownOnly };

struct TypeName {
  VARTYPE type;
  std::string_view name;
  Use use = kShownOnly;
};

constexpr TypeName kTypeNames[] = {
    {VT_EMPTY, "EMPTY"},
    {VT_NULL, "NULL", kStringClass},
    {VT_I2, "I2", kIntegerClass},
    {VT_I4, "I4", kIntegerClass},
    {VT_R4, "R4", kParsed},
    {VT_R8, "R8", kParsed},
    {VT_CY, "CY", kStringClass},
    {VT_DATE, "DATE", kStringClass},
    {VT_BSTR, "BSTR", kParsed},
    {VT_DISPATCH, "DISPATCH", kParsed},
    {VT_ERROR, "ERROR"},
    {VT_BOOL, "BOOL", kIntegerClass},
    {VT_VARIANT, "VARIANT", kParsed},
    {VT_UNKNOWN, "UNKNOWN", kParsed},
    {VT_DECIMAL, "DECIMAL", kStringClass},
    {VT_I1, "I1", kIntegerClass},
    {VT_UI1, "UI1", kIntegerClass},
    {VT_UI2, "UI2", kIntegerClass},
    {VT_UI4, "UI4", kIntegerClass},
    {VT_I8, "I8", kParsed},
    {VT_UI8, "UI8", kParsed},
    {VT_INT, "INT", kParsed},
    {VT_UINT, "UINT", kParsed},
    {VT_VOID, "VOID"},
    {VT_HRESULT, "HRESULT"},
    {VT_PTR, "PTR"},
    {VT_SAFEARRAY, "SAFEARRAY"},
    {VT_CARRAY, "CARRAY"},
    {VT_USERDEFINED, "USERDEFINED"},
    {VT_LPSTR, "LPSTR"},
    {VT_LPWSTR, "LPWSTR"},
    {VT_RECORD, "RECORD"},
    {VT_FILETIME, "FILETIME"},
    {VT_BLOB, "BLOB"},
    {VT_STREAM, "STREAM"},
    {VT_STORAGE, "STORAGE"},
    {VT_STREAMED_OBJECT, "STREAMED_OBJECT"},
    {VT_STORED_OBJECT, "STORED_OBJECT"},
    {VT_BLOB_OBJECT, "BLOB_OBJECT"},
    {VT_CF, "CF"},
    {VT_CLSID, "CLSID"},
    {VT_BSTR_BLOB, "BSTR_BLOB"},
    {VT_VECTOR, "VECTOR"},
    {VT_ARRAY, "ARRAY", kParsed},
    {VT_BYREF, "BYREF"},
    {VT_BYREF | VT_ARRAY, "BYREF|ARRAY"},
    {VT_RESERVED, "RESERVED"},
};

const TypeName* FindTypeName(std::string_view name, Use widestUse) {
  constexpr std::string_view kPrefix = "VT_";
  if (StartsWithNoCase(name, kPrefix)) name.remove_prefix(kPrefix.size());
  const auto found = std::ranges::find_if(
      kTypeNames, [&](const TypeName& row) { return row.use <= widestUse && EqualsNoCase(row.name, name); });
  return found != std::end(kTypeNames) ? found : nullptr;
}

std::string VarTypeName(VARTYPE type) {
  const auto found = std::ranges::find(kTypeNames, type, &TypeName::type);
  return std::string(found != std::end(kTypeNames) ? found->name : "<unknown>");
}

}  // namespace

std::optional<VARTYPE> ParseVarTypeName(std::string_view text) {
  const size_t bar = text.find('|');
  const TypeName* first = FindTypeName(text.substr(0, bar), kParsed);
  if (!first) return std::nullopt;
  if (bar == text.npos) return first->type;

  const TypeName* second = FindTypeName(text.substr(bar + 1), kParsed);
  const VARTYPE joined = second ? first->type | second->type : VT_EMPTY;
  if (!(joined & VT_ARRAY) || (joined & VT_TYPEMASK) <= VT_NULL) return std::nullopt;
  return joined;
}

std::string GetVarTypeName(VARTYPE type) {
  // VT_BYREF alone marks an object value.
  if (type == VT_BYREF) return VarTypeName(VT_DISPATCH);
  const VARTYPE base = type & VT_TYPEMASK;
  if (base == type || base == VT_EMPTY) return VarTypeName(type);
  return VarTypeName(type & ~VT_TYPEMASK) + '|' + VarTypeName(base);
}

int64_t MyVariantStrToNum(const char* name, int* typeClass) {
  const TypeName* found = FindTypeName(CText(name), kStringClass);
  if (typeClass) *typeClass = found ? found->use : 0;
  return found ? found->type : -1;
}
