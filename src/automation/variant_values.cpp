// From VARIANTs to script values and their forms.
#include "automation/variant_values.h"

#include <cmath>

#include "automation/com_errors.h"
#include "automation/objects.h"
#include "automation/safe_arrays.h"
#include "base/dates.h"
#include "base/number_text.h"
#include "core/values/conversion.h"

namespace {

constexpr int64_t kCurrencyScale = 10000;

// A single-precision number is cut to six decimals, so that 0.1 does not show the noise of its binary form.
double RealOf(const VARIANT& real) {
  constexpr double kStep = 1e-6;
  return real.vt == VT_R8 ? real.dblVal : std::floor(real.fltVal / static_cast<float>(kStep)) * kStep;
}

bool IsReal(const VARIANT& variant) { return variant.vt == VT_R4 || variant.vt == VT_R8; }

bool ChangeType(BDS& bds, VARIANT from, VARTYPE type, Variant& to) {
  return SUCCEEDED(VariantChangeType(&to, &from, 0, type)) || Fail(bds, Message::ComTypeMismatch);
}

// Leaves the value its VARIANT and one numeric form.
void KeepOnly(BDS& bds, Value& value, uint32_t form) {
  if (Is(value, ORN_STRING)) bds.heap.Free(std::exchange(value.text, 0));
  if (Is(value, ORN_UNICODE)) bds.heap.Free(std::exchange(value.wideText, 0));
  value.flags = ORN_VARIANT | form;
}

std::optional<int> IntegerOf(BDS& bds, const Value& value) {
  const VARIANT plain = PlainVariant(value);
  if (plain.vt == VT_I4) return plain.lVal;
  if (IsReal(plain)) {
    Value number = MakeValue(bds, plain.vt == VT_R4 ? plain.fltVal : plain.dblVal);
    return ValueToInt(bds, number) ? std::optional(number.integer) : std::nullopt;
  }
  if (const auto number = InterfaceNumber(value)) return number;
  Variant changed;
  return ChangeType(bds, plain, VT_I4, changed) ? std::optional<int>(changed.lVal) : std::nullopt;
}

bool ToInteger(BDS& bds, Value& value) {
  const auto number = IntegerOf(bds, value);
  if (!number) return false;
  value.integer = *number;
  KeepOnly(bds, value, ORN_INT);
  return true;
}

bool ToFloat(BDS& bds, Value& value) {
  if (Is(value, ORN_INT)) {
    value.real = value.integer;
    value.flags |= ORN_FLOAT;
    return true;
  }
  const VARIANT plain = PlainVariant(value);
  Variant changed;
  if (!IsReal(plain) && !ChangeType(bds, plain, VT_R8, changed)) return false;
  value.real = RealOf(IsReal(plain) ? plain : changed);
  KeepOnly(bds, value, ORN_FLOAT);
  return true;
}

std::string DateToYmdHms(DATE date) {
  SYSTEMTIME time{};
  return YmdHmsText(VariantTimeToSystemTime(date, &time) ? ToYmdHms(time) : YmdHms{});
}

bool AddText(BDS& bds, Value& value, uint32_t form, std::wstring_view text) {
  text = UpToTerminator(text);
  if (form == ORN_UNICODE) {
    value.wideText = bds.heap.Store(text);
  } else {
    value.text = bds.heap.Store(std::string_view(Narrow(bds, text)));
  }
  value.flags |= form;
  return true;
}

bool VariantToString(BDS& bds, Value& value, uint32_t form) {
  const VARIANT plain = PlainVariant(value);
  if (plain.vt == VT_BSTR) return AddText(bds, value, form, BstrText(plain.bstrVal));
  if (plain.vt == VT_NULL) return AddText(bds, value, form, L"");
  if (plain.vt == VT_DATE) return AddText(bds, value, form, Widen(DateToYmdHms(plain.date)));
  if (IsReal(plain)) {
    const auto text = FloatToText(bds, RealOf(plain));
    return text && AddText(bds, value, form, Widen(*text));
  }
  if (const auto number = InterfaceNumber(value)) return AddText(bds, value, form, Widen(IntToText(*number)));
  if (plain.vt == VT_CY) {
    UniqueBstr text;
    const HRESULT status = VarBstrFromCy(plain.cyVal, LOCALE_USER_DEFAULT, 0, text.Receive());
    if (FAILED(status)) return FailCom(bds, status, "CResultVar::VariantToString");
    return AddText(bds, value, form, BstrText(text.Get()));
  }
  Variant changed;
  return ChangeType(bds, plain, VT_BSTR, changed) && AddText(bds, value, form, BstrText(changed.bstrVal));
}

// ORN_UNDEFINED for a value that stays a VARIANT.
uint32_t NaturalType(const ValueCell& value) {
  if (IsObjectValue(value)) return ORN_INT;
  switch (const VARTYPE type = PlainVariant(value).vt) {
    case VT_NULL:
    case VT_CY:
    case VT_DATE:
    case VT_DECIMAL:
      return ORN_STRING;
    case VT_R4:
    case VT_R8:
    case VT_I8:
    case VT_UI8:
      return ORN_FLOAT;
    case VT_BSTR:
      return ORN_UNICODE;
    default:
      return type == VT_EMPTY || (type <= VT_UI4 && VarTypeSize(type) != 0) ? ORN_INT : ORN_UNDEFINED;
  }
}

}  // namespace

bool IsBstrValue(const ValueCell& value) { return PlainVariant(value).vt == VT_BSTR; }
bool HoldsSafeArray(const ValueCell& value) { return (PlainVariant(value).vt & VT_ARRAY) != 0; }

bool ValueNeedsFloat(const ValueCell& value) {
  const VARIANT plain = PlainVariant(value);
  if (plain.vt == VT_CY) {
    return plain.cyVal.int64 % kCurrencyScale != 0 || !std::in_range<int>(plain.cyVal.int64 / kCurrencyScale);
  }
  if (plain.vt == VT_DECIMAL) return plain.decVal.scale != 0 || plain.decVal.Hi32 != 0 || plain.decVal.Lo64 > INT_MAX;
  return IsReal(plain);
}

bool CoerceValueType(BDS& bds, uint32_t scriptType, Value& value) {
  if (Is(value, scriptType)) return true;
  if (!Is(value, ORN_VARIANT)) return false;
  switch (scriptType) {
    case ORN_INT:
      return ToInteger(bds, value);
    case ORN_FLOAT:
      return ToFloat(bds, value);
    case ORN_STRING:
    case ORN_UNICODE:
      return VariantToString(bds, value, scriptType);
    case ORN_ARRAY:
      return VariantToArray(bds, value);
    default:
      return false;
  }
}

bool CoerceToNaturalType(BDS& bds, Value& value) { return CoerceValueType(bds, NaturalType(value), value); }

bool CoerceVariantForArray(BDS& bds, Value& value) {
  if (!Is(value, ORN_VARIANT)) return true;
  return HoldsSafeArray(value) ? VariantToArray(bds, value) : CoerceToNaturalType(bds, value);
}

bool SetVariantCopy(BDS& bds, Value& value, const VARIANT& variant, const char* operation) {
  VARIANT copy{};
  if (const HRESULT status = CopyDereferenced(variant, copy); FAILED(status)) return FailCom(bds, status, operation);
  SetVariant(value, copy);
  return true;
}

bool FromVariant(BDS& bds, Value& value, const VARIANT& variant, const char* operation) {
  auto dispatch = GetDispatchFromVariant(bds, variant);
  return dispatch ? MakeObject(bds, std::move(dispatch), value) : SetVariantCopy(bds, value, variant, operation);
}

bool FromVariant(BDS& bds, Value& value, Variant&& variant) {
  const bool isPlainData = variant.vt <= VT_BSTR || variant.vt == VT_BOOL;
  if (!isPlainData) return FromVariant(bds, value, static_cast<const VARIANT&>(variant));
  SetVariant(value, variant.Release());
  return true;
}
