#include "automation/dotnet/arguments.h"

#include "automation/counted.h"
#include "automation/dotnet/wrapper.h"
#include "automation/variant_values.h"

namespace {

constexpr IID kTypeCastId = {0x7d0b6c52, 0x41e9, 0x4f37, {0x9a, 0x1c, 0x63, 0xd8, 0x2e, 0x05, 0xb7, 0x94}};
constexpr std::wstring_view kAnyArray = L"System.Array";

constexpr std::pair<VARTYPE, std::wstring_view> kTypeNames[] = {
    {VT_I2, L"System.Int16"},        {VT_I4, L"System.Int32"},       {VT_R4, L"System.Single"},
    {VT_R8, L"System.Double"},       {VT_DATE, L"System.DateTime"},  {VT_BSTR, L"System.String"},
    {VT_DISPATCH, L"System.Object"}, {VT_UNKNOWN, L"System.Object"}, {VT_BOOL, L"System.Boolean"},
    {VT_DECIMAL, L"System.Decimal"}, {VT_I1, L"System.SByte"},       {VT_UI1, L"System.Byte"},
    {VT_UI2, L"System.UInt16"},      {VT_UI4, L"System.UInt32"},     {VT_I8, L"System.Int64"},
    {VT_UI8, L"System.UInt64"},      {VT_INT, L"System.IntPtr"},     {VT_ARRAY | VT_VARIANT, kAnyArray},
};

class CTypeCast final : public Counted<IUnknown> {
 public:
  explicit CTypeCast(std::wstring_view name) : Counted(kTypeCastId), typeName(MakeBstr(name)) {}

  // Null for any other value.
  static ComPtr<CTypeCast> In(const VARIANT& variant) {
    ComPtr<CTypeCast> cast;
    if (variant.vt == VT_UNKNOWN && variant.punkVal) variant.punkVal->QueryInterface(kTypeCastId, cast.ReceiveVoid());
    return cast;
  }

  const UniqueBstr typeName;
  Variant value;
};

HRESULT FindNaturalType(const ClrDomain& domain, VARTYPE held, ComPtr<ClrType>& type) {
  const bool isTypedArray = (held & VT_ARRAY) && held != (VT_ARRAY | VT_VARIANT);
  for (const auto& [known, name] : kTypeNames) {
    if (known != (isTypedArray ? held & ~VT_ARRAY : held)) continue;
    const HRESULT status = domain.GetCoreType(name, type);
    return SUCCEEDED(status) && isTypedArray ? domain.MakeArrayType(type) : status;
  }
  return DISP_E_TYPEMISMATCH;
}

HRESULT FindCastType(const ClrDomain& domain, const CTypeCast& cast, ComPtr<ClrType>& type) {
  FoundType found;
  if (const HRESULT status = domain.FindType(cast.typeName.Get(), found); FAILED(status)) return status;
  type = std::move(found.type);
  const bool namesElements = (cast.value.vt & VT_ARRAY) && !EqualsNoCase(BstrText(cast.typeName.Get()), kAnyArray);
  return namesElements ? domain.MakeArrayType(type) : S_OK;
}

}  // namespace

const VARIANT& ClrValueOf(const VARIANT& value) {
  if (const auto cast = CTypeCast::In(value)) return cast->value;
  const VARIANT* wrapped = value.vt == VT_DISPATCH ? WrappedClrObject(value.pdispVal) : nullptr;
  return wrapped ? *wrapped : value;
}

HRESULT MakeTypeCast(std::wstring_view typeName, Value& value) {
  auto cast = ComPtr<CTypeCast>::Adopt(new CTypeCast(typeName));
  const HRESULT status = CopyDereferenced(ClrValueOf(Dereferenced(value.variant)), cast->value);
  if (FAILED(status)) return status;
  IUnknown* carrier = cast.Detach();
  SetVariant(value, VariantView(VT_UNKNOWN, &carrier));
  return S_OK;
}

ClrArgVector::ClrArgVector(const ClrDomain& domain, size_t count)
    : domain_(domain), types_(MakeVector(VT_UNKNOWN, count)), values_(MakeVector(VT_VARIANT, count)) {}

HRESULT ClrArgVector::FindTypeOf(const VARIANT& argument, ComPtr<ClrType>& type) {
  if (const auto cast = CTypeCast::In(argument)) {
    typed_ = true;
    return FindCastType(domain_, *cast.Get(), type);
  }
  if (argument.vt == VT_DISPATCH && SUCCEEDED(QueryInto(argument.pdispVal, type))) return S_OK;
  return FindNaturalType(domain_, argument.vt, type);
}

HRESULT ClrArgVector::Add(const VARIANT& argument) {
  ComPtr<ClrType> type;
  if (const HRESULT status = FindTypeOf(argument, type); FAILED(status)) return status;
  InterfacesIn(types_)[count_] = type.Detach();
  VARIANT& value = ValueAt(count_++);
  if (argument.vt != VT_INT) return CopyDereferenced(ClrValueOf(argument), value);

  // By value the runtime would take it for an Int32.
  INT_PTR* cell = pointerCells_.emplace_back(static_cast<INT_PTR*>(CoTaskMemAlloc(sizeof(INT_PTR)))).Get();
  if (!cell) return E_OUTOFMEMORY;
  *cell = argument.intVal;
  value.vt = VT_BYREF | VT_INT;
  value.byref = cell;
  return S_OK;
}
