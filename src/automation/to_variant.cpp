// From script values to VARIANTs, and ObjectType.
#include "automation/buffer_arguments.h"
#include "automation/com_errors.h"
#include "automation/objects.h"
#include "automation/safe_arrays.h"
#include "automation/type_names.h"
#include "automation/variant_values.h"
#include "base/dates.h"
#include "core/language/call.h"
#include "core/language/evaluator.h"
#include "core/values/conversion.h"

namespace {

bool AcceptsAnyType(VARTYPE type) { return type == VT_EMPTY || type == VT_VARIANT; }

// For a by-value VARIANT value.
bool ChangeType(BDS& bds, Value& value, VARTYPE type) {
  VARIANT& variant = value.variant;
  if (AcceptsAnyType(type) || type == variant.vt) return true;
  VARIANT changed = EmptyVariant(VT_BSTR);
  const bool isEmptyText = variant.vt == VT_NULL && type == VT_BSTR;
  if (!isEmptyText && FAILED(VariantChangeType(&changed, &variant, 0, type))) {
    return Fail(bds, Message::ComTypeMismatch);
  }
  SetVariant(value, changed);
  return true;
}

bool WrapIfAsked(Value& value, VARTYPE type) { return !(type & VT_BYREF) || MakeByRef(value.variant, type); }

bool CoerceVariant(BDS& bds, Value& value, VARTYPE type) {
  if (IsObjectValue(value) && !ObjectToDispatchValue(value)) return Fail(bds, Message::ComTypeMismatch);
  // Its script forms would be out of date once a server has written to it.
  if (!Is(value, ORN_BINBUF)) SetVariant(value, std::exchange(value.variant, {}));
  if (const HRESULT status = UnshareArray(value.variant); FAILED(status)) return FailCom(bds, status, "VariantCopy");

  const VARTYPE held = value.variant.vt;
  if (held == type || AcceptsAnyType(type) || ((held | type) & VT_ARRAY) || IsOmittedArgument(value.variant)) {
    return true;
  }
  VariantUnByRef(value.variant);
  return ChangeType(bds, value, WithoutByRef(type)) && WrapIfAsked(value, type);
}

// The narrow integer types take the low bits, where VariantChangeType would report an overflow.
bool IntToVariant(BDS& bds, Value& value, VARTYPE type) {
  const int number = type == VT_BOOL && value.integer != 0 ? VARIANT_TRUE : value.integer;
  const bool cuts = type == VT_BOOL || type == VT_I2 || (type >= VT_I1 && type <= VT_UI4);
  SetVariant(value, VariantView(cuts ? type : VARTYPE{VT_I4}, &number));
  return ChangeType(bds, value, type);
}

std::optional<DATE> YmdHmsToDate(std::string_view text) {
  DATE date = 0;
  const auto fields = ParseYmdHms(text);
  if (!fields) return std::nullopt;
  SYSTEMTIME time = ToSystemTime(*fields);
  return SystemTimeToVariantTime(&time, &date) ? std::optional(date) : std::nullopt;
}

// Reads a currency amount, a decimal or a date; VT_EMPTY when the text is none. After a prefix that is an error.
std::optional<VARIANT> ParseAs(BDS& bds, CText<wchar_t> text, VARTYPE type) {
  const std::wstring_view prefix = type == VT_CY ? L"#CURRENCY:" : L"#DECIMAL:";
  const bool prefixed = type != VT_DATE && text.size() > prefix.size() && StartsWithNoCase(text, prefix);
  const auto rest = const_cast<wchar_t*>(text.c_str() + (prefixed ? prefix.size() : 0));
  VARIANT parsed{};
  HRESULT status = S_OK;
  if (type == VT_CY) {
    status = VarCyFromStr(rest, LOCALE_USER_DEFAULT, 0, &parsed.cyVal);
  } else if (type == VT_DECIMAL) {
    status = VarDecFromStr(rest, LOCALE_USER_DEFAULT, 0, &parsed.decVal);
  } else if (const auto date = YmdHmsToDate(Narrow(bds, text))) {
    parsed.date = *date;
  } else {
    status = VarDateFromStr(rest, LOCALE_USER_DEFAULT, 0, &parsed.date);
  }
  if (FAILED(status) && prefixed) {
    return Fail(bds, type == VT_CY ? Message::InvalidCurrencyFormatString : Message::InvalidDecimalFormatString);
  }
  parsed.vt = SUCCEEDED(status) ? type : VARTYPE{VT_EMPTY};
  return parsed;
}

bool TextToVariant(BDS& bds, Value& value, CText<wchar_t> text, VARTYPE type) {
  if (type == (VT_ARRAY | VT_UI1) || type == (VT_ARRAY | VT_VARIANT)) {
    // The empty text gives one byte of its terminator.
    const size_t size = std::max<size_t>(text.size() * sizeof(wchar_t), 1);
    const auto bytes = MakeByteArray(bds, VT_UI1, size, text.c_str());
    if (bytes) SetVariant(value, *bytes);
    return bytes.has_value();
  }

  const bool parses = type == VT_CY || type == VT_DECIMAL || type == VT_DATE;
  auto variant = parses ? ParseAs(bds, text, type) : VARIANT{};
  if (!variant) return false;
  if (variant->vt == VT_EMPTY) {
    variant->bstrVal = MakeBstr(text).Release();
    variant->vt = VT_BSTR;
  }
  SetVariant(value, *variant);
  return parses || ChangeType(bds, value, type);
}

// A float that has been read from a text or written as one still counts, with two exceptions that count as text.
bool PassesAsFloat(uint32_t flags) {
  const uint32_t others = flags & ~ORN_FLOAT;
  return flags != others &&
         (others <= (ORN_INT | ORN_STRING) || others == ORN_UNICODE || others == (ORN_INT | kTextFlags));
}

// Nothing for a value that is neither a number nor a text.
std::optional<bool> ScalarToVariant(BDS& bds, Value& value, VARTYPE type) {
  if (PassesAsFloat(value.flags)) {
    SetVariant(value, VariantView(VT_R8, &value.real));
    return ChangeType(bds, value, type);
  }
  if ((value.flags & ~kTextFlags) == ORN_INT) return IntToVariant(bds, value, type);
  if (Is(value, ORN_UNICODE)) return TextToVariant(bds, value, value.Text<wchar_t>(), type);
  if (value.flags == ORN_STRING) return TextToVariant(bds, value, Widen(bds, value.Text<char>()), type);
  return std::nullopt;
}

// A decimal keeps every digit of a literal, which a float could not.
bool ReadTypedValue(BDS& bds, VARTYPE type, Value& value) {
  if (!NextToken(bds)) return false;
  const TokenClass kind = bds.cursor.token.type;
  const bool isLiteral = (kind == TokenClass::Integer || kind == TokenClass::Float) && RestOfLine(bds).starts_with(')');
  if (type != VT_DECIMAL || !isLiteral) return EvalExpression(bds, value);
  value.SetText(TokenText(bds));
  return NextToken(bds);
}

bool IsZero(BDS& bds, const Value& value) {
  Value copy(bds);
  return copy.CopyFrom(value) && ValueToInt(bds, copy) && copy.integer == 0;
}

void ObjectType(Call& call) {
  BDS& bds = call.bds;
  Value name(bds);
  if (!EvalNextExpression(bds, name) || !RequireText<char>(bds, name)) return;
  const auto type = ParseVarTypeName(name.Text<char>());
  if (!type) return call.Fail(Message::UnsupportedVariantType);
  if (!bds.cursor.token.Is(Keyword::Comma)) return call.Fail(Message::IllegalDelimiter);
  Value value(bds);
  if (!ReadTypedValue(bds, *type, value) || !RequireClosingParenthesis(bds)) return;

  if (IsInterfaceType(*type) && IsZero(bds, value)) SetVariant(value, EmptyVariant(*type));
  const bool converted = ToVariantType(bds, value, *type) && Is(value, ORN_VARIANT);
  if (bds.Failed() && bds.error != Message::ComTypeMismatch) return;
  if (!converted || !(*type & VT_ARRAY ? HoldsSafeArray(value) : value.variant.vt == *type)) {
    return call.Fail(Message::ObjectTypeInvalidValue);
  }
  value.origin = {};
  call.Return(std::move(value));
}

const BuiltinGroup kVariantBuiltins = {{Keyword::ObjectType, ObjectType}};

}  // namespace

bool ToVariantType(BDS& bds, Value& value, VARTYPE type) {
  if (type == VT_NULL) return MakeEmptyOfType(value, VT_NULL);
  if (Is(value, ORN_ARRAY)) return ArrayToSafeArray(bds, value, type) && WrapIfAsked(value, type);
  if (Is(value, ORN_VARIANT)) return CoerceVariant(bds, value, type);
  if (value.flags == ORN_BINBUF) return BinBufToVariant(bds, value, type);
  if (const auto converted = ScalarToVariant(bds, value, WithoutByRef(type))) {
    return *converted && WrapIfAsked(value, type);
  }
  value.variant = OmittedArgument();
  return true;
}

bool ToExactVariantType(BDS& bds, Value& value, VARTYPE type) {
  if (!ToVariantType(bds, value, type)) return FailUnlessFailed(bds, Message::ComTypeMismatch);
  VariantUnByRef(value.variant);
  return AcceptsAnyType(type) || value.variant.vt == type || Fail(bds, Message::ComTypeMismatch);
}

bool MakeEmptyOfType(Value& value, VARTYPE type) {
  const VARTYPE plain = WithoutByRef(type);
  SetVariant(value, EmptyVariant(plain == VT_VARIANT ? VARTYPE{VT_EMPTY} : plain));
  return WrapIfAsked(value, type);
}
