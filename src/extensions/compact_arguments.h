#pragma once

#include <unordered_set>
#include <vector>

#include "core/bds.h"
#include "orn/extender.h"

// The arguments of one call of an extender of level 2 or 3, which works on copies of arrays. Every text that the
// extender sees or hands in belongs to this object until the call is over, and cells get copies of them, so that the
// extender may move and repeat offsets as it likes.
class CompactArguments {
 public:
  explicit CompactArguments(BDS& bds) : bds_(bds) {}
  CompactArguments(const CompactArguments&) = delete;
  ~CompactArguments();

  // False with the error word set. The arguments must outlive this object.
  bool ExtBuildCompactArgs(std::span<Value> arguments);
  ExtArgCompact* Records() { return records_.data(); }

  // Stores the elements that the extender has changed in the arrays that they came from.
  void ExtArrayCopyBack();

  // Makes `result` the array that an answer describes.
  bool ExtArrayFromCompact(const ExtArrayCopy& copy, Value& result);

 private:
  struct ArrayArgument {
    const Value* array;
    const ExtArrayCopy* header;
    std::vector<ExtArgCompact> elements;
  };

  bool Simplify(Value& value);
  bool ExtCellToCompact(const ValueCell& cell, Value& simple);
  ExtArgCompact Lend(const Value& simple);
  bool ExtArrayToCompact(const Value& array, ExtArrayCopy& header);
  bool ElementToValue(const ExtArgCompact& element, Value& value);
  bool IsUnchanged(const ExtArgCompact& element, const ValueCell& cell);
  void CopyBack(const ArrayArgument& argument);

  BDS& bds_;
  std::array<ExtArgCompact, ORN_MAX_ARGUMENTS> records_{};
  std::vector<ArrayArgument> arrays_;
  std::unordered_set<uint64_t> texts_;
};
