// Resizing, filling and rearranging arrays. A new shape is a new block, which takes the old one's place for every
// holder.
#include "builtins/data/array_editing.h"

#include "core/values/variables.h"

namespace {

constexpr int kKeepSize = -1;

// A value in just one of its forms, as cells are filled with it.
std::optional<Value> PlainValue(BDS& bds, const ValueCell& value) {
  if (!(value.flags & (ORN_ARRAY | ORN_VARIANT))) {
    if (Is(value, ORN_INT)) return MakeValue(bds, value.integer);
    if (Is(value, ORN_FLOAT)) return MakeValue(bds, value.real);
    if (Is(value, ORN_UNICODE)) return MakeValue(bds, TextOf<wchar_t>(bds, value));
    if (Is(value, ORN_STRING)) return MakeValue(bds, TextOf<char>(bds, value));
  }
  return Fail(bds, Message::ArrInitializeValueInvalidType);
}

void Fill(BDS& bds, std::span<ValueCell> cells, const Value& value) {
  for (ValueCell& cell : cells) {
    Value copy(bds);
    copy.CopyFrom(value);
    StoreValue(bds, cell, std::move(copy));
  }
}

void MoveCells(ValueCell* from, size_t count, ValueCell* to) {
  std::copy_n(from, count, to);
  std::fill_n(from, count, ValueCell{});
}

// Replaces the array of argument 1 by one of new sizes, into which `move` has taken the cells that stay.
template <class Move>
ArrayBlock* Reshape(const Call& call, const ArraySizes& sizes, Move move) {
  Value holder(call.bds);
  ArrayBlock* fresh = CreateMyArray(call.bds, holder, sizes);
  if (!fresh) return nullptr;
  ArrayBlock& old = call.Array(1);
  if (fresh->cellCount > 0) move(old, *fresh);
  RepointArrayRefs(call.bds, *fresh, old);
  StoreArrayInVariable(call);
  call.Result().SetInt(1);
  return fresh;
}

void MoveCommonCells(ArrayBlock& old, ArrayBlock& fresh) {
  for (uint32_t i = 0; i < old.cellCount; ++i) {
    const ArraySizes place = SubscriptsOfIndex(old, i);
    uint32_t index = 0;
    int dimension = 0;
    for (; dimension < ORN_MAX_DIMENSIONS; ++dimension) {
      const int size = std::max<int>(fresh.sizes[dimension], 1);
      if (place[dimension] >= size) break;
      index = index * size + place[dimension];
    }
    if (dimension == ORN_MAX_DIMENSIONS) MoveCells(&old.cells[i], 1, &fresh.cells[index]);
  }
}

void ArrayRedim(Call& call) {
  ArraySizes sizes;
  for (int i = 0; i < ORN_MAX_DIMENSIONS; ++i) {
    sizes[i] = call.Int(i + 2) == kKeepSize ? call.Array(1).sizes[i] : call.Int(i + 2);
  }
  Reshape(call, sizes, MoveCommonCells);
}

// A row or column as runs of cells. The array is `runs` stretches of `stride` cells, and in each of them the row or
// column is the `width` cells at `offset`.
struct Slice {
  size_t runs, stride, offset, width;
  ArraySizes sizesAfter;
};

// The slice of arguments 2 and 3, which is to be inserted (a growth of 1) or removed (-1).
std::optional<Slice> ReadSlice(const Call& call, int growth) {
  enum { kRow = 1, kColumn = 2 };
  const ArrayBlock& array = call.Array(1);
  if (array.dimensions == 0) return Fail(call.bds, Message::ArrayIsEmpty);
  if (array.dimensions > 2) return Fail(call.bds, Message::ArrayDimensionCount);
  const int dimension = call.Int(3, array.dimensions == 1 ? kRow : 0);
  if (dimension < kRow || dimension > array.dimensions) return Fail(call.bds, Message::ArrayInvalidRowColumn);

  ArraySizes sizes = {static_cast<int>(array.sizes[0]), static_cast<int>(array.sizes[1])};
  const size_t position = call.Int(2);
  const size_t size = sizes[dimension - 1];
  if (position >= size + (growth > 0)) return Fail(call.bds, Message::SubscriptOutOfBounds);
  sizes[dimension - 1] += growth;
  const size_t runs = dimension == kColumn ? array.sizes[0] : 1;
  const size_t width = array.cellCount / runs / size;
  return Slice{runs, size * width, position * width, width, sizes};
}

void ArrayInsert(Call& call) {
  const auto slice = ReadSlice(call, 1);
  if (!slice) return;
  const auto value = call.Has(4) ? PlainValue(call.bds, call.Arg(4)) : std::nullopt;
  if (call.Has(4) && !value) return;

  const auto& [runs, stride, offset, width, sizes] = *slice;
  const ArrayBlock* grown = Reshape(call, sizes, [&](ArrayBlock& old, ArrayBlock& fresh) {
    for (size_t run = 0; run < runs; ++run) {
      ValueCell* from = old.cells + run * stride;
      ValueCell* to = fresh.cells + run * (stride + width);
      MoveCells(from, offset, to);
      MoveCells(from + offset, stride - offset, to + offset + width);
    }
  });
  if (!grown || !value) return;
  for (size_t run = 0; run < runs; ++run) {
    Fill(call.bds, Cells(*grown).subspan(run * (stride + width) + offset, width), *value);
  }
}

void ArrayRemove(Call& call) {
  const std::optional<Slice> slice = ReadSlice(call, -1);
  if (!slice) return;
  Reshape(call, slice->sizesAfter, [cut = *slice](ArrayBlock& old, ArrayBlock& fresh) {
    for (size_t run = 0; run < cut.runs; ++run) {
      ValueCell* from = old.cells + run * cut.stride;
      ValueCell* to = fresh.cells + run * (cut.stride - cut.width);
      MoveCells(from, cut.offset, to);
      MoveCells(from + cut.offset + cut.width, cut.stride - cut.offset - cut.width, to + cut.offset);
    }
  });
}

void Initialize(Call& call) {
  if (!ArrInitialize(call.bds, call.Array(1), call.Arg(2))) return;
  StoreArrayInVariable(call);
  call.Return(1);
}

void ArraySwapElements(Call& call) {
  const ArrayBlock& array = call.Array(1);
  if (array.dimensions == 0) return call.Fail(Message::ArrayIsEmpty);
  const uint64_t first = FlatIndexOfArguments(call, array, 2);
  const uint64_t second = FlatIndexOfArguments(call, array, 2 + ORN_MAX_DIMENSIONS);
  if (std::max(first, second) >= array.cellCount) return call.Fail(Message::SubscriptOutOfBounds);
  std::swap(array.cells[first], array.cells[second]);
  StoreArrayInVariable(call);
  call.Return(1);
}

const BuiltinGroup kArrayEditingBuiltins = {
    {Keyword::ArrayInsert, ArrayInsert},  {Keyword::ArrayRedim, ArrayRedim},
    {Keyword::ArrayRemove, ArrayRemove},  {Keyword::ArraySwapElements, ArraySwapElements},
    {Keyword::ArrInitialize, Initialize},
};

}  // namespace

bool ArrInitialize(BDS& bds, ArrayBlock& array, const ValueCell& value) {
  const auto plain = PlainValue(bds, value);
  if (!plain) return false;
  if (array.dimensions == 0) return Fail(bds, Message::ArrayIsEmpty);
  Fill(bds, Cells(array), *plain);
  return true;
}

void StoreArrayInVariable(const Call& call) {
  const Origin& origin = call.Arg(1).origin;
  ValueCell* variable = origin && origin.element == Origin::kWholeVariable ? Resolve(call.bds, origin) : nullptr;
  if (!variable || !Is(*variable, ORN_VARIANT)) return;
  Value array(call.bds);
  array.SetArray(call.Array(1));
  StoreValue(call.bds, *variable, std::move(array));
}

int64_t FlatIndexOfArguments(const Call& call, const ArrayBlock& array, int first) {
  int64_t index = 0;
  for (int i = 0; i < array.dimensions; ++i) index = index * array.sizes[i] + call.Int(first + i);
  return index;
}

ArraySizes SubscriptsOfIndex(const ArrayBlock& array, uint32_t index) {
  ArraySizes subscripts{};
  for (int i = array.dimensions - 1; i >= 0; --i) {
    subscripts[i] = index % array.sizes[i];
    index /= array.sizes[i];
  }
  return subscripts;
}
