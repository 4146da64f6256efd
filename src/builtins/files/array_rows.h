// Filling the arrays in which file built-ins describe what they found.
#pragma once

#include "core/values/arrays.h"

// Stores integers, floats, texts or values in neighbouring cells, beginning with the one at `first`.
template <class... Contents>
void FillCells(BDS& bds, const ArrayBlock& array, size_t first, Contents&&... contents) {
  const auto valueOf = [&]<class T>(T&& content) {
    if constexpr (std::same_as<T, Value>) {
      return std::forward<T>(content);
    } else {
      return MakeValue(bds, content);
    }
  };
  (StoreValue(bds, Cells(array)[first++], valueOf(std::forward<Contents>(contents))), ...);
}
