// Making arrays, asking about them, and turning texts into arrays and back.
#include "base/item_list.h"
#include "core/language/call.h"
#include "core/values/conversion.h"
#include "core/values/foreign_values.h"

namespace {

enum ArrInfoRequest { kIsArray = -1, kDimensionCount = 0, kCellCount = 6 };

void ArrDimension(Call& call) {
  CreateMyArray(call.bds, call.Result(), {call.Int(1), call.Int(2), call.Int(3), call.Int(4), call.Int(5)});
}

void ArrInfo(Call& call) {
  const Value& value = call.Arg(1);
  const int request = call.Int(2);
  if (Foreign().isArray(value)) return call.Return(Foreign().arrayInfo(call.bds, value, request));
  if (request == kIsArray) return call.Return(Is(value, ORN_ARRAY));
  if (!Is(value, ORN_ARRAY)) return call.Fail(Message::ParameterNotArray);

  const ArrayBlock& array = call.Array(1);
  if (request == kDimensionCount) return call.Return(array.dimensions);
  if (request == kCellCount) return call.Return(array.cellCount);
  if (request < 1 || request > ORN_MAX_DIMENSIONS) return call.Fail(Message::ArrInfoInvalidRequest);
  call.Return(array.sizes[request - 1]);
}

template <class Char>
void Arrayize(Call& call) {
  const auto delimiter = ItemDelimiter(call.Text<Char>(2));
  if (!delimiter) return call.Fail(Message::DelimiterNotOneCharacter);
  const auto items = SplitItems(call.Text<Char>(1), *delimiter);
  const ArrayBlock* array = CreateMyArray(call.bds, call.Result(), {static_cast<int>(items.size())});
  if (!array) return;
  for (size_t i = 0; i < items.size(); ++i) StoreValue(call.bds, array->cells[i], MakeValue(call.bds, items[i]));
}

template <class Char>
void ArrayFromStr(Call& call) {
  TextView<Char> text = call.Text<Char>(1);
  const ArrayBlock* array = CreateMyArray(call.bds, call.Result(), {static_cast<int>(CountCharacters(text))});
  if (!array) return;
  for (ValueCell& cell : Cells(*array)) {
    StoreValue(call.bds, cell, MakeValue(call.bds, text.substr(0, CharLength(text))));
    text.remove_prefix(CharLength(text));
  }
}

template <class Char>
void JoinCells(Call& call) {
  Text<Char> joined;
  // Converting an object can run script code, which may resize the array.
  for (uint32_t i = 0; i < call.Array(1).cellCount; ++i) {
    Value element(call.bds);
    if (!element.CopyFrom(call.Array(1).cells[i])) return;
    if (element.flags == ORN_UNDEFINED) continue;
    const auto text = RequireText<Char>(call.bds, element);
    if (!text) return call.Fail(Message::NotConvertibleToString);
    joined += *text;
  }
  call.Return(joined);
}

void ArrayToStr(Call& call) {
  const ArrayBlock& array = call.Array(1);
  if (array.dimensions == 0) return call.Fail(Message::ArrayIsEmpty);
  if (array.dimensions > 1) return call.Fail(Message::ArrayDimensionCount);
  Is(array.cells[0], ORN_STRING) ? JoinCells<char>(call) : JoinCells<wchar_t>(call);
}

const BuiltinGroup kArrayBuiltins = {
    {Keyword::ArrayFromStr, ByCallWidth<ArrayFromStr<char>, ArrayFromStr<wchar_t>>},
    {Keyword::Arrayize, ByCallWidth<Arrayize<char>, Arrayize<wchar_t>>},
    {Keyword::ArrayToStr, ArrayToStr},
    {Keyword::ArrDimension, ArrDimension},
    {Keyword::ArrInfo, ArrInfo},
};

}  // namespace
