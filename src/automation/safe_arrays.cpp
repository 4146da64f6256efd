#include "automation/safe_arrays.h"

#include <cstring>

#include "automation/buffer_arguments.h"
#include "automation/com_errors.h"
#include "automation/variant_values.h"
#include "core/language/evaluator.h"
#include "core/values/conversion.h"
#include "core/values/variables.h"

namespace {

using UniqueSafeArray = Owned<SAFEARRAY*, SafeArrayDestroy>;

void* ElementAddress(const SAFEARRAY& array, size_t index) {
  return static_cast<char*>(array.pvData) + index * array.cbElements;
}

bool RequireElementData(BDS& bds, const SafeArrayShape& shape) {
  return VarTypeSize(shape.elementType) != 0 || Fail(bds, Message::ComTypeMismatch);
}

std::optional<size_t> ElementIndex(BDS& bds, const SafeArrayShape& shape, const Subscripts& subscripts) {
  if (subscripts.count != shape.dimensions) return Fail(bds, Message::SubscriptCount);
  size_t index = 0;
  for (int i = 0; i < shape.dimensions; ++i) {
    if (std::cmp_greater_equal(subscripts.values[i], shape.sizes[i])) return Fail(bds, Message::SubscriptOutOfBounds);
    index = index * shape.sizes[i] + subscripts.values[i];
  }
  return RequireElementData(bds, shape) ? std::optional(index) : std::nullopt;
}

bool ReadElement(BDS& bds, const SafeArrayShape& shape, size_t index, Value& element, const char* operation) {
  return FromVariant(bds, element, VariantView(shape.elementType, ElementAddress(*shape.array, index)), operation);
}

// VT_EMPTY leaves it to what the first cell becomes.
VARTYPE NaturalElementType(BDS& bds, const ValueCell& first) {
  const bool decides =
      Is(first, ORN_VARIANT) ? !HoldsSafeArray(first) : Is(first, ORN_BINBUF) && !PassesAsByteArray(bds, first.integer);
  return decides ? VT_EMPTY : VT_VARIANT;
}

UniqueSafeArray CreateLike(const ArrayBlock& block, VARTYPE type) {
  std::array<SAFEARRAYBOUND, ORN_MAX_DIMENSIONS> bounds{};
  for (int i = 0; i < block.dimensions; ++i) bounds[block.dimensions - 1 - i].cElements = block.sizes[i];
  const bool isElementType = VarTypeSize(type) != 0 && !(type & VT_ARRAY);
  return UniqueSafeArray(isElementType ? SafeArrayCreate(type, std::max<UINT>(block.dimensions, 1), bounds.data())
                                       : nullptr);
}

// The safe array that the variable holds now.
ValueCell* SafeArrayVariable(BDS& bds, const Origin& variable) {
  ValueCell* cell = Resolve(bds, variable);
  return cell && HoldsSafeArray(*cell) ? cell : Fail(bds, Message::ArrayDataInaccessible);
}

bool SafeArrayElementPut(BDS& bds, const Origin& variable, const Subscripts& subscripts, Value& element) {
  VARTYPE converted = VT_ILLEGAL;
  // Converting an object calls its server, which can run script code that replaces the array.
  for (;;) {
    ValueCell* cell = SafeArrayVariable(bds, variable);
    if (!cell) return false;
    if (FAILED(UnshareArray(cell->variant))) return Fail(bds, Message::SafeArrayInfoInaccessible);
    const auto shape = ShapeOf(bds, *cell);
    const auto index = shape ? ElementIndex(bds, *shape, subscripts) : std::nullopt;
    if (!index) return false;
    if (converted != shape->elementType) {
      converted = shape->elementType;
      if (!ToExactVariantType(bds, element, converted)) return false;
      continue;
    }
    Variant copy;
    if (FAILED(CopyDereferenced(element.variant, copy))) return Fail(bds, Message::SafeArrayInfoInaccessible);
    ExchangeData(copy, converted, ElementAddress(*shape->array, *index));
    return true;
  }
}

}  // namespace

std::optional<SafeArrayShape> ShapeOf(BDS& bds, const ValueCell& value) {
  const VARIANT plain = PlainVariant(value);
  SafeArrayShape shape{.array = plain.parray, .elementType = static_cast<VARTYPE>(plain.vt & VT_TYPEMASK)};
  if (!shape.array || shape.array->cDims == 0) return shape;
  if (shape.array->cDims > ORN_MAX_DIMENSIONS) return Fail(bds, Message::SafeArrayTooManyDimensions);

  // A safe array keeps its bounds last dimension first, which is the script's order.
  shape.dimensions = shape.array->cDims;
  shape.count = 1;
  const SAFEARRAYBOUND* bounds = shape.array->rgsabound;
  for (int i = 0; i < shape.dimensions; ++i) {
    shape.sizes[i] = static_cast<int>(bounds[i].cElements);
    shape.count *= bounds[i].cElements;
    if (shape.sizes[i] < 0 || shape.count > INT_MAX) return Fail(bds, Message::SafeArrayInfoInaccessible);
  }
  const size_t elementSize = VarTypeSize(shape.elementType);
  if (elementSize != 0 && elementSize != shape.array->cbElements) return Fail(bds, Message::SafeArrayInfoInaccessible);
  if (shape.count > 0 && !shape.array->pvData) return Fail(bds, Message::SafeArrayDataInaccessible);
  return shape;
}

bool ArrayToSafeArray(BDS& bds, Value& value, VARTYPE type) {
  if (type != VT_EMPTY && !(type & (VT_ARRAY | VT_VARIANT))) return Fail(bds, Message::ComTypeMismatch);
  // Script code that runs meanwhile can resize the array, so the work is done on the cells as they are now.
  const ArrayBlock block = ArrayOf(value);
  std::vector<Value> elements;
  elements.reserve(block.cellCount);
  for (const ValueCell& cell : Cells(block)) {
    if (!elements.emplace_back(bds).CopyFrom(cell)) return false;
  }

  VARTYPE asked = type & VT_TYPEMASK;
  if (asked == VT_EMPTY) asked = elements.empty() ? VARTYPE{VT_VARIANT} : NaturalElementType(bds, elements.front());
  VARTYPE elementType = asked;
  for (Value& element : elements) {
    if (!ToExactVariantType(bds, element, asked)) return false;
    if (asked != VT_EMPTY) continue;
    elementType = elements.front().variant.vt;
    if (element.variant.vt != elementType) return Fail(bds, Message::ComTypeMismatch);
  }

  UniqueSafeArray array = CreateLike(block, elementType);
  if (!array) return Fail(bds, Message::SafeArrayNotCreated);
  for (size_t i = 0; i < elements.size(); ++i) {
    ExchangeData(elements[i].variant, elementType, ElementAddress(*array.Get(), i));
  }
  VARIANT variant = EmptyVariant(VT_ARRAY | elementType);
  variant.parray = array.Release();
  SetVariant(value, variant);
  return true;
}

bool VariantToArray(BDS& bds, Value& value) {
  if (!HoldsSafeArray(value)) return Fail(bds, Message::ComTypeMismatch);
  const auto shape = ShapeOf(bds, value);
  if (!shape || (shape->count > 0 && !RequireElementData(bds, *shape))) return false;
  Value array(bds);
  const ArrayBlock* block = CreateMyArray(bds, array, shape->count > 0 ? shape->sizes : ArraySizes{});
  if (!block) return false;
  for (size_t i = 0; i < shape->count; ++i) {
    Value element(bds);
    if (!ReadElement(bds, *shape, i, element, "VariantToArray")) return false;
    StoreValue(bds, block->cells[i], std::move(element));
  }
  array.origin = value.origin;
  value = std::move(array);
  return true;
}

bool SafeArrayElementGet(BDS& bds, const ValueCell& value, const Subscripts& subscripts, Value& element) {
  const auto shape = ShapeOf(bds, value);
  const auto index = shape ? ElementIndex(bds, *shape, subscripts) : std::nullopt;
  if (!index || !ReadElement(bds, *shape, *index, element, "VariantCopy")) return false;
  element.origin = {};
  return true;
}

std::optional<VARIANT> MakeByteArray(BDS& bds, VARTYPE type, size_t size, const void* bytes) {
  VARIANT variant = EmptyVariant(VT_ARRAY | type);
  SAFEARRAYBOUND bound{.cElements = static_cast<ULONG>(size)};
  variant.parray = SafeArrayCreate(type, 1, &bound);
  if (!variant.parray) return Fail(bds, Message::SafeArrayNotCreated);
  if (bytes && size > 0) std::memcpy(variant.parray->pvData, bytes, size);
  return variant;
}

std::optional<Subscripts> ReadSubscripts(BDS& bds) {
  const Token& token = bds.cursor.token;
  if (!token.Is(Keyword::LeftBracket) && !(NextToken(bds) && token.Is(Keyword::LeftBracket))) {
    return FailUnlessFailed(bds, Message::SubscriptMissing);
  }
  if (!HasStackRoom(bds)) return std::nullopt;
  Subscripts subscripts;
  do {
    if (subscripts.count == ORN_MAX_DIMENSIONS) return Fail(bds, Message::SubscriptCount);
    Value subscript(bds);
    if (!EvalNextExpression(bds, subscript)) return std::nullopt;
    if (!token.Is(Keyword::Comma) && !token.Is(Keyword::RightBracket)) return Fail(bds, Message::SubscriptSyntax);
    if (!ValueToInt(bds, subscript)) return Fail(bds, Message::SubscriptNotNumeric);
    if (subscript.integer < 0) return Fail(bds, Message::BadArrayDimension);
    subscripts.values[subscripts.count++] = subscript.integer;
  } while (token.Is(Keyword::Comma));
  return subscripts;
}

bool ComArrayElementGet(BDS& bds, const Origin& variable, Value& result) {
  const auto subscripts = ReadSubscripts(bds);
  const ValueCell* cell = subscripts ? SafeArrayVariable(bds, variable) : nullptr;
  return cell && SafeArrayElementGet(bds, *cell, *subscripts, result);
}

bool ComArrayElementPut(BDS& bds, const Origin& variable, Value& result) {
  const auto subscripts = ReadSubscripts(bds);
  if (!subscripts || !NextToken(bds)) return false;
  bds.pendingTarget = variable;
  if (!NextToken(bds) || !EvalLogical(bds, result) || !RequireLineEnd(bds)) return false;
  if (!SafeArrayElementPut(bds, variable, *subscripts, result)) return false;
  VariableTable& table = bds.levels.At(variable.level);
  if (const VariableRecord* record = table.Find(variable.name)) table.lastAssigned = table.SlotOf(*record);
  return true;
}

int CmdArrInfoSafeArray(BDS& bds, const ValueCell& value, int request) {
  enum Request { kIsArray = -1, kDimensionCount = 0, kElementCount = 6 };
  const auto shape = ShapeOf(bds, value);
  if (request == kIsArray) {
    if (bds.error == Message::SafeArrayTooManyDimensions) bds.ClearError();
    return shape.has_value();
  }
  if (!shape) return 0;
  if (request == kDimensionCount) return shape->dimensions;
  if (request == kElementCount) return static_cast<int>(shape->count);
  if (request >= 1 && request <= ORN_MAX_DIMENSIONS) return shape->sizes[request - 1];
  Fail(bds, Message::ArrInfoInvalidRequest);
  return 0;
}
