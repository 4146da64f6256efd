// Script arrays. Values share an array by reference; it goes when the last of them lets go.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "core/bds.h"

using ArraySizes = std::array<int, ORN_MAX_DIMENSIONS>;

struct Subscripts {
  std::array<uint32_t, ORN_MAX_DIMENSIONS> values{};
  int count = 0;
};

// Makes `result` a new array of undefined cells. Unused sizes are 0; a first size of 0 gives an array without cells.
// Null, with the error word set, on failure.
ArrayBlock* CreateMyArray(BDS& bds, Value& result, const ArraySizes& sizes, uint8_t option = 0);

// The array that a value holds. Script code can resize an array, which gives it a new block, so ask again after any
// has run.
ArrayBlock& ArrayOf(const ValueCell& value);

inline std::span<ValueCell> Cells(const ArrayBlock& block) { return {block.cells, block.cellCount}; }

// Makes every holder of `old` hold `replacement`. The cells that are still in `old` are released.
void RepointArrayRefs(BDS& bds, ArrayBlock& replacement, ArrayBlock& old);

// Adds and drops one reference. Values do this themselves.
void HoldArray(BDS& bds, ArrayBlock& block);
void FreeArrayValue(BDS& bds, ArrayBlock& block);

// Takes an array out of its value for a host or extender. It lives until a value has held it and let it go, or
// until FreeUnclaimedArrays.
ArrayBlock* LendArray(BDS& bds, Value&& array);
void FreeUnclaimedArrays(BDS& bds);

// The row-major index of a cell, unchecked.
uint32_t ArrayFlatIndex(const ArrayBlock& block, const Subscripts& subscripts);

// The index of the cell; nothing, with the error word set, when the array has no such cell.
std::optional<uint32_t> CheckedIndex(BDS& bds, const ArrayBlock& block, const Subscripts& subscripts);

// The cell that a text such as "1, 2" names, or null.
ValueCell* CellByText(const ArrayBlock& block, std::string_view text);
