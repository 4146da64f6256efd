// VARIANTs in script values. TODO: objects, safe arrays and conversions.
#include "core/hooks.h"

bool IsBstrValue(const ValueCell& value) { return Is(value, ORN_VARIANT) && (value.variant.vt & ~VT_BYREF) == VT_BSTR; }
bool HoldsSafeArray(const ValueCell& value) { return Is(value, ORN_VARIANT) && (value.variant.vt & VT_ARRAY); }
void FreeValueVariant(ValueCell& value) { VariantClear(&value.variant); }
bool CopyValueVariant(BDS& bds, const ValueCell& from, VARIANT& to) {
  return SUCCEEDED(VariantCopyInd(&to, const_cast<VARIANT*>(&from.variant))) || Fail(bds, Message::ComTypeMismatch);
}
bool ValueNeedsFloat(const ValueCell&) { return false; }
bool CoerceValueType(BDS& bds, uint32_t, Value&) { return Fail(bds, Message::FunctionNotDefined); }
bool CoerceToNaturalType(BDS& bds, Value&) { return Fail(bds, Message::FunctionNotDefined); }
int CmdArrInfoSafeArray(BDS&, const ValueCell&, int) { return 0; }
bool ValueToVariantInPlace(BDS&, Value&) { return false; }
std::string GetVarTypeName(VARTYPE) { return {}; }
bool ComArrayElementGet(BDS& bds, const Origin&, Value&) { return Fail(bds, Message::FunctionNotDefined); }
bool ComArrayElementPut(BDS& bds, const Origin&, Value&) { return Fail(bds, Message::FunctionNotDefined); }
bool ComForEachNext(BDS& bds, const ValueCell&, std::unique_ptr<Enumeration>&, Value&) {
  return Fail(bds, Message::NotEnumerable);
}
