// The table through which the core reaches the VARIANTs, safe arrays and objects in script values.
#include "automation/collections.h"
#include "automation/objects.h"
#include "automation/safe_arrays.h"
#include "automation/type_names.h"
#include "automation/variant_values.h"
#include "core/values/foreign_values.h"

namespace {

bool ToNaturalVariant(BDS& bds, Value& value) { return ToVariantType(bds, value, VT_EMPTY); }

constexpr ForeignValues kComValues = {
    .isText = IsBstrValue,
    .isArray = HoldsSafeArray,
    .needsFloat = ValueNeedsFloat,
    .release = FreeValueVariant,
    .copy = CopyValueVariant,
    .toScriptType = CoerceValueType,
    .toNaturalType = CoerceToNaturalType,
    .toVariant = ToNaturalVariant,
    .typeName = GetVarTypeName,
    .elementGet = ComArrayElementGet,
    .elementPut = ComArrayElementPut,
    .arrayInfo = CmdArrInfoSafeArray,
    .forEachNext = ComForEachNext,
};

const ForeignValueOwner kComValueOwner(kComValues);

}  // namespace
