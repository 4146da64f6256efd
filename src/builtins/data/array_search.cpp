// Finding and ordering the cells of an array, by the comparison of the language's operators.
#include <vector>

#include "base/number_text.h"
#include "builtins/data/array_editing.h"
#include "core/language/comparison.h"

namespace {

constexpr int kNotFound = -1;
constexpr int kDefault = -1;

// How `a` stands to `b`. It means nothing once the error word is set.
int CompareArrayCells(BDS& bds, const ValueCell& a, const ValueCell& b, Compare purpose, Case rule = Case::Exact) {
  if (a.flags == ORN_INT && b.flags == ORN_INT) return (a.integer > b.integer) - (a.integer < b.integer);
  const auto order = OrderValues(bds, a, b, purpose, rule);
  if (!order && (a.flags == ORN_UNDEFINED || b.flags == ORN_UNDEFINED)) bds.error = Message::UninitializedElement;
  return order.value_or(0);
}

// The first of `count` cells, `stride` apart, that equals the value. Undefined cells are passed over.
int FindEqual(BDS& bds, const ValueCell* cells, size_t stride, int count, const ValueCell& value, Case rule) {
  for (int i = 0; i < count; ++i) {
    const ValueCell& cell = cells[i * stride];
    if (cell.flags == ORN_UNDEFINED || CompareArrayCells(bds, cell, value, Compare::ForEquality, rule) != 0) continue;
    return bds.Failed() ? kNotFound : i;
  }
  return kNotFound;
}

// A search may go on from behind the last cell, which only the last subscript can overstep.
bool StartsBehindLastCell(const Call& call, const ArrayBlock& array) {
  for (int i = 0; i < array.dimensions; ++i) {
    if (call.Int(3 + i) != static_cast<int>(array.sizes[i]) - (i + 1 < array.dimensions)) return false;
  }
  return true;
}

void ArrayLocate(Call& call) {
  const ArrayBlock& array = call.Array(1);
  if (array.dimensions == 0) return call.Fail(Message::ArrayIsEmpty);
  if (call.Count() - 2 > array.dimensions) return call.Fail(Message::ArrayDimensionCount);
  if (Is(call.Arg(2), ORN_ARRAY)) return call.Fail(Message::SubscriptMissing);
  const uint64_t start = FlatIndexOfArguments(call, array, 3);
  if (start >= array.cellCount && !StartsBehindLastCell(call, array)) return call.Fail(Message::SubscriptOutOfBounds);

  const int found = FindEqual(call.bds, array.cells + start, 1, array.cellCount - start, call.Arg(2), Case::Exact);
  const ArrayBlock* result = call.bds.Failed() ? nullptr : CreateMyArray(call.bds, call.Result(), {array.dimensions});
  if (!result) return;
  const ArraySizes subscripts = SubscriptsOfIndex(array, start + found);
  for (int i = 0; i < array.dimensions; ++i) {
    result->cells[i] = {.integer = found == kNotFound ? kNotFound : subscripts[i], .flags = ORN_INT};
  }
}

// Some rows of an array of one or two dimensions, and the column that holds their keys.
struct Rows {
  ValueCell* cells;
  size_t width;
  int column, first, last;

  ValueCell& Key(int row) const { return cells[row * width + column]; }
  void Swap(int a, int b) const {
    if (a != b) std::swap_ranges(cells + a * width, cells + (a + 1) * width, cells + b * width);
  }
};

bool RequireTable(const Call& call) {
  const int dimensions = call.Array(1).dimensions;
  if (dimensions == 0) return Fail(call.bds, Message::ArrayIsEmpty);
  return dimensions <= 2 || Fail(call.bds, Message::ArrayDimensionCount);
}

// From the column, start and end that begin at argument `position`.
std::optional<Rows> ReadRows(const Call& call, int position, Message badColumn, Message badRange) {
  const ArrayBlock& array = call.Array(1);
  const int height = array.sizes[0];
  const int width = array.cellCount / height;
  const auto argument = [&](int at, int fallback) {
    return call.Int(at, kDefault) == kDefault ? fallback : call.Int(at);
  };
  const int column = argument(position, 0);
  const int first = argument(position + 1, 0);
  const int last = argument(position + 2, height - 1);
  if (column < 0 || column >= width) return Fail(call.bds, badColumn);
  if (first < 0 || last < first || last >= height) return Fail(call.bds, badRange);
  return Rows{array.cells, static_cast<size_t>(width), column, first, last};
}

int FindInSorted(BDS& bds, const Rows& rows, const ValueCell& value, Case rule) {
  for (int low = rows.first, high = rows.last; low <= high;) {
    const int middle = (low + high) / 2;
    const int order = CompareArrayCells(bds, value, rows.Key(middle), Compare::ForOrder, rule);
    if (order == 0) return bds.Failed() ? kNotFound : middle;
    order > 0 ? low = middle + 1 : high = middle - 1;
  }
  return kNotFound;
}

void ArraySearch(Call& call) {
  enum Option { kSorted = 1, kIgnoreCase = 2 };
  const Value& value = call.Arg(2);
  const int options = call.Int(3);
  call.Return(kNotFound);
  if (!RequireTable(call)) return;
  if (Is(value, ORN_ARRAY)) return call.Fail(Message::SubscriptMissing);
  if (options & ~(kSorted | kIgnoreCase)) return call.Fail(Message::ArraySearchInvalidOption);
  const auto rows = ReadRows(call, 4, Message::ArraySearchInvalidColumn, Message::ArraySearchInvalidRange);
  if (!rows) return;

  const Case rule = options & kIgnoreCase ? Case::Ignore : Case::Exact;
  if (options & kSorted) return call.Return(FindInSorted(call.bds, *rows, value, rule));
  const int found =
      FindEqual(call.bds, &rows->Key(rows->first), rows->width, rows->last - rows->first + 1, value, rule);
  if (found != kNotFound) call.Return(rows->first + found);
}

// Scripts see the order in which equal keys end up, and the comparison of mixed texts is not transitive, so these
// steps cannot be traded for a library's sort. `direction` is 1 for ascending and -1 for descending.
int PartitionRows(BDS& bds, const Rows& rows, int low, int high, int direction) {
  rows.Swap((low + high) / 2, high);
  const auto side = [&](int row) {
    return direction * CompareArrayCells(bds, rows.Key(row), rows.Key(high), Compare::ForOrder);
  };
  int i = low;
  for (int j = high; i < j;) {
    while (i < j && !bds.Failed() && side(i) <= 0) ++i;
    while (i < j && !bds.Failed() && side(j) >= 0) --j;
    if (bds.Failed()) return kNotFound;
    if (i < j) rows.Swap(i++, j);
  }
  rows.Swap(i, high);
  return i;
}

bool SortRows(BDS& bds, const Rows& rows, int direction) {
  std::vector<std::pair<int, int>> pending = {{rows.first, rows.last}};
  while (!pending.empty()) {
    auto [low, high] = pending.back();
    pending.pop_back();
    while (low < high) {
      const int pivot = PartitionRows(bds, rows, low, high, direction);
      if (bds.Failed()) return false;
      if (pivot + 1 < high) pending.emplace_back(pivot + 1, high);
      high = pivot - 1;
    }
  }
  return true;
}

void ArraySort(Call& call) {
  enum Order { kAscending = 0, kDescending = 16 };
  if (!RequireTable(call)) return;
  const auto order = WholeTextToInt(call.Text<char>(2, "0"));
  if (order != kAscending && order != kDescending) return call.Fail(Message::ArraySortInvalidOption);
  const auto rows = ReadRows(call, 3, Message::ArraySortInvalidColumn, Message::ArraySortInvalidRange);
  if (!rows || !SortRows(call.bds, *rows, order == kAscending ? 1 : -1)) return;
  StoreArrayInVariable(call);
  call.Return(1);
}

const BuiltinGroup kArraySearchBuiltins = {
    {Keyword::ArrayLocate, ArrayLocate},
    {Keyword::ArraySearch, ArraySearch},
    {Keyword::ArraySort, ArraySort},
};

}  // namespace
