/*
 * Keeps script arrays as reference-counted blocks, each allocated together with its bookkeeping
 * and cells. An array that gets a new block leaves a successor link in the old one, which ArrayOf
 * follows and FreeArrayValue lets go of. A lent array may stand at zero references;
 * bds.unclaimedArrays then remembers it until HoldArray claims it or FreeUnclaimedArrays destroys
 * it. Lookups by subscripts or by text share the bounds check in FindIndex before ArrayFlatIndex
 * does its unchecked arithmetic.
 */
#include "core/values/arrays.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>

#include "base/number_text.h"

namespace {

// Below 2^32, so a cell count that passes this limit also fits the uint32_t that AllocateBlock
// takes.
constexpr double kMaxArrayBytes = 4e9;
constexpr size_t kMaxSubscriptLength = 20;

// Stands in front of every block, where hosts and extenders do not look.
struct Bookkeeping {
  uint32_t references;
  // Set when the array has moved to another block. Temporaries that still hold this one find it here.
  ArrayBlock* successor;
};

// Steps back over the bookkeeping directly in front, so it works only for blocks that
// AllocateBlock made.
Bookkeeping& BooksOf(ArrayBlock& block) { return reinterpret_cast<Bookkeeping*>(&block)[-1]; }

void ReleaseCells(BDS& bds, ArrayBlock& block) {
  for (ValueCell& cell : Cells(block)) {
    if (cell.flags & kOwningFlags) FreeValueContents(bds, cell);
  }
}

// The zero fill matters: a new block starts with no references, no successor and cells without
// flags.
ArrayBlock* AllocateBlock(uint32_t cellCount) {
  const size_t bytes = sizeof(Bookkeeping) + sizeof(ArrayBlock) + cellCount * sizeof(ValueCell);
  void* memory = ::operator new(bytes, std::nothrow);
  if (!memory) return nullptr;
  auto* block = reinterpret_cast<ArrayBlock*>(static_cast<Bookkeeping*>(std::memset(memory, 0, bytes)) + 1);
  block->cells = reinterpret_cast<ValueCell*>(block + 1);
  block->cellCount = cellCount;
  block->cellBytes = cellCount * sizeof(ValueCell);
  return block;
}

std::optional<uint32_t> FindIndex(const ArrayBlock& block, const Subscripts& subscripts) {
  if (subscripts.count != block.dimensions || block.dimensions == 0) return std::nullopt;
  for (int i = 0; i < subscripts.count; ++i) {
    if (subscripts.values[i] >= block.sizes[i]) return std::nullopt;
  }
  return ArrayFlatIndex(block, subscripts);
}

}  // namespace

ArrayBlock* CreateMyArray(BDS& bds, Value& result, const ArraySizes& sizes, uint8_t option) {
  if (std::ranges::min(sizes) < 0) return Fail(bds, Message::BadArrayDimension);
  // The first 0 ends the dimensions: 3, 4, 0 gives two, while 3, 0, 2 is refused as a gap.
  const auto firstUnused = std::ranges::find(sizes, 0);
  const auto dimensions = static_cast<uint8_t>(firstUnused - sizes.begin());
  if (dimensions > 0 && std::any_of(firstUnused, sizes.end(), std::identity())) {
    return Fail(bds, Message::DimensionGap);
  }

  // Counted in floating point because an integer product could wrap before the check: 65536 by
  // 65536 would be 0 in 32 bits.
  double cellCount = dimensions > 0 ? 1 : 0;
  for (int i = 0; i < dimensions; ++i) cellCount *= sizes[i];
  if (cellCount * sizeof(ValueCell) + sizeof(ArrayBlock) > kMaxArrayBytes) return Fail(bds, Message::ArrayTooLarge);

  ArrayBlock* block = AllocateBlock(static_cast<uint32_t>(cellCount));
  if (!block) return Fail(bds, Message::ArrayNoMemory);
  std::ranges::copy(sizes, block->sizes);
  block->dimensions = dimensions;
  block->option = option;
  result.SetArray(*block);
  return block;
}

ArrayBlock& ArrayOf(const ValueCell& value) {
  ArrayBlock* block = value.array;
  while (ArrayBlock* successor = BooksOf(*block).successor) block = successor;
  return *block;
}

// `keep` stops the loop from destroying `old`, and the successor link owns a reference to
// `replacement`. With two variables and one temporary on `old`, its count goes from 3 to 4, down
// to 2 in the loop and to 1 when `keep` goes; the temporary's release then frees the block.
void RepointArrayRefs(BDS& bds, ArrayBlock& replacement, ArrayBlock& old) {
  Value keep(bds);
  keep.SetArray(old);
  HoldArray(bds, replacement);
  BooksOf(old).successor = &replacement;

  // Hosts read variables directly, so these cannot be left to find the successor. `keep` holds `old` throughout,
  // which the analyzer cannot see.
  // NOLINTBEGIN(clang-analyzer-cplusplus.NewDelete)
  for (int level = 0; level <= bds.levels.TopNumber(); ++level) {
    for (VariableRecord& variable : bds.levels.At(level).Records()) {
      if (!Is(variable.cell, ORN_ARRAY) || variable.cell.array != &old) continue;
      HoldArray(bds, replacement);
      variable.cell.array = &replacement;
      FreeArrayValue(bds, old);
    }
  }
  ReleaseCells(bds, old);
  // NOLINTEND(clang-analyzer-cplusplus.NewDelete)
}

void HoldArray(BDS& bds, ArrayBlock& block) {
  if (BooksOf(block).references++ == 0) bds.unclaimedArrays.erase(&block);
}

// Destroying a block also drops the reference its successor link held, which may destroy the next
// block in turn. The link is read before the block is deleted.
void FreeArrayValue(BDS& bds, ArrayBlock& block) {
  for (ArrayBlock* next = &block; next && --BooksOf(*next).references == 0;) {
    ArrayBlock& last = *std::exchange(next, BooksOf(*next).successor);
    ReleaseCells(bds, last);
    ::operator delete(&BooksOf(last));
  }
}

ArrayBlock* LendArray(BDS& bds, Value&& array) {
  array.SetArray(ArrayOf(array));
  // A count of 1 means that no other value holds the array, so it is noted before its count falls
  // to 0.
  if (BooksOf(*array.array).references == 1) bds.unclaimedArrays.insert(array.array);
  ArrayBlock* block = array.Release().array;
  // Lowered by hand, since FreeArrayValue would delete the block at 0.
  --BooksOf(*block).references;
  return block;
}

// Each turn gives one array to a temporary value. Taking hold removes it from the set, and the end
// of the temporary destroys it, so the loop comes to an end.
void FreeUnclaimedArrays(BDS& bds) {
  while (!bds.unclaimedArrays.empty()) Value(bds).SetArray(**bds.unclaimedArrays.begin());
}

// With sizes 3 and 4, subscripts 1 and 2 give (0 * 3 + 1) * 4 + 2 = 6.
uint32_t ArrayFlatIndex(const ArrayBlock& block, const Subscripts& subscripts) {
  uint32_t index = 0;
  for (int i = 0; i < block.dimensions; ++i) index = index * block.sizes[i] + subscripts.values[i];
  return index;
}

std::optional<uint32_t> CheckedIndex(BDS& bds, const ArrayBlock& block, const Subscripts& subscripts) {
  if (const auto index = FindIndex(block, subscripts)) return index;
  // An array without dimensions reports a bound error, whatever the number of subscripts.
  const bool sameShape = subscripts.count == block.dimensions || block.dimensions == 0;
  return Fail(bds, sameShape ? Message::SubscriptOutOfBounds : Message::SubscriptCount);
}

ValueCell* CellByText(const ArrayBlock& block, std::string_view text) {
  Subscripts subscripts;
  for (text = TrimLeft(text); !text.empty();) {
    const std::string_view number = text.substr(0, std::min(text.find_first_of(", \t"), kMaxSubscriptLength));
    if (subscripts.count == ORN_MAX_DIMENSIONS || !IsIntegerText(number)) return nullptr;
    subscripts.values[subscripts.count++] = TextToInt(number);
    text = TrimLeft(text.substr(number.size()));
    // The comma is optional, so "1 2" names the same cell as "1, 2"; a comma with nothing behind
    // it is refused.
    if (!text.starts_with(',')) continue;
    text = TrimLeft(text.substr(1));
    if (text.empty()) return nullptr;
  }
  const auto index = FindIndex(block, subscripts);
  return index ? &block.cells[*index] : nullptr;
}
