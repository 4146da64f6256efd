#include "extensions/compact_arguments.h"

#include <algorithm>

#include "automation/variant_values.h"
#include "base/memory_probes.h"
#include "core/values/arrays.h"
#include "core/values/conversion.h"

namespace {

constexpr uint32_t kCompactFlags = ORN_INT | ORN_STRING | ORN_FLOAT;

// Whether the header has the array's shape, and readable elements.
bool Describes(const ExtArrayCopy& header, const ArrayBlock& block) {
  return std::ranges::equal(header.sizes, block.sizes) && header.dimensions == block.dimensions &&
         header.option == block.option && !SafeIsBadReadPtr(header.elements, block.cellCount * sizeof(ExtArgCompact));
}

}  // namespace

CompactArguments::~CompactArguments() {
  for (const uint64_t text : texts_) bds_.heap.Free(text);
}

// Gives a VARIANT or a 16-bit text a form that a compact record can hold.
bool CompactArguments::Simplify(Value& value) {
  if (!(value.flags & (kCompactFlags | ORN_UNICODE)) && !CoerceVariantForArray(bds_, value)) {
    return Fail(bds_, Message::VariantCannotConvertedOrnType);
  }
  return !Is(value, ORN_UNICODE) || RequireText<char>(bds_, value);
}

bool CompactArguments::ExtCellToCompact(const ValueCell& cell, Value& simple) {
  if (!simple.CopyFrom(cell) || !Simplify(simple)) return false;
  return !Is(simple, ORN_ARRAY) || Fail(bds_, Message::EmbeddedArray);
}

// An element with a text of its own.
ExtArgCompact CompactArguments::Lend(const Value& simple) {
  ExtArgCompact element{};
  element.real = simple.real;
  element.integer = simple.integer;
  element.flags = simple.flags;
  if (Is(simple, ORN_STRING)) texts_.insert(element.textOffset = bds_.heap.Store<char>(simple.Text<char>()));
  return element;
}

bool CompactArguments::ExtArrayToCompact(const Value& array, ExtArrayCopy& header) {
  const ArrayBlock& block = ArrayOf(array);
  if (std::ranges::max(block.sizes) > UINT16_MAX) return Fail(bds_, Message::ArrayTooLargeThisExtender);
  std::vector<ExtArgCompact> elements;
  if (!CatchOutOfMemory(bds_, [&] { return elements.reserve(block.cellCount), true; })) {
    return Fail(bds_, Message::NoMemoryArrayCopy);
  }
  for (const ValueCell& cell : Cells(block)) {
    Value simple(bds_);
    if (!ExtCellToCompact(cell, simple)) return false;
    elements.push_back(Lend(simple));
  }

  header.flags = ORN_ARRAY;
  if (block.dimensions == 0) return true;
  std::ranges::copy(block.sizes, header.sizes);
  header.dimensions = block.dimensions;
  header.option = block.option;
  header.elements = elements.data();
  arrays_.push_back({&array, &header, std::move(elements)});
  return true;
}

bool CompactArguments::ExtBuildCompactArgs(std::span<Value> arguments) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    ExtArgCompact& record = records_[i];
    if (!Simplify(arguments[i])) return false;
    if (Is(arguments[i], ORN_ARRAY)) {
      if (!ExtArrayToCompact(arguments[i], record)) return false;
      continue;
    }
    record = Lend(arguments[i]);
    record.flags &= kCompactFlags;
    if (record.textOffset) record.text = bds_.heap.Address(record.textOffset);
  }
  return true;
}

// False for an offset that names no block. One that the extender has allocated becomes this object's.
bool CompactArguments::ElementToValue(const ExtArgCompact& element, Value& value) {
  value.Adopt({});
  if (element.flags & ORN_STRING) {
    const auto text = element.textOffset ? bds_.heap.CheckedText(element.textOffset) : "";
    if (!text) return false;
    texts_.insert(element.textOffset);
    value.SetText(*text);
  }
  value.real = element.real;
  value.integer = element.integer;
  value.flags = element.flags & kCompactFlags;
  return true;
}

bool CompactArguments::IsUnchanged(const ExtArgCompact& element, const ValueCell& cell) {
  Value was(bds_), now(bds_);
  if (!ExtCellToCompact(cell, was) || !ElementToValue(element, now)) return true;
  return element.flags == was.flags && (!Is(was, ORN_INT) || now.integer == was.integer) &&
         (!Is(was, ORN_FLOAT) || now.real == was.real) && now.Text<char>() == was.Text<char>();
}

void CompactArguments::CopyBack(const ArrayArgument& argument) {
  const ArrayBlock& block = ArrayOf(*argument.array);
  if (!Describes(*argument.header, block)) return;
  for (uint32_t i = 0; i < block.cellCount; ++i) {
    const ExtArgCompact& element = argument.header->elements[i];
    Value changed(bds_);
    if (IsUnchanged(element, block.cells[i]) || !ElementToValue(element, changed)) continue;
    StoreValue(bds_, block.cells[i], std::move(changed));
    // Releasing an object can run script code that resizes the array.
    if (&ArrayOf(*argument.array) != &block) return;
  }
}

void CompactArguments::ExtArrayCopyBack() {
  const Restorer pending(bds_.error, Message::None);
  for (const ArrayArgument& argument : arrays_) CopyBack(argument);
}

bool CompactArguments::ExtArrayFromCompact(const ExtArrayCopy& copy, Value& result) {
  ArraySizes sizes;
  std::ranges::copy(copy.sizes, sizes.begin());
  Value array(bds_);
  const ArrayBlock* block = CreateMyArray(bds_, array, sizes, copy.option);
  if (!block || !Describes(copy, *block)) return false;
  for (uint32_t i = 0; i < block->cellCount; ++i) {
    Value element(bds_);
    if (!ElementToValue(copy.elements[i], element)) return false;
    StoreValue(bds_, block->cells[i], std::move(element));
  }
  result = std::move(array);
  return true;
}
