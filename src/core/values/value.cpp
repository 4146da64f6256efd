#include "core/values/value.h"

#include "core/bds.h"
#include "core/values/arrays.h"
#include "core/values/foreign_values.h"

template <class Char>
CText<Char> TextOf(const BDS& bds, const ValueCell& cell) {
  return Is(cell, kTextFlag<Char>) ? bds.heap.View<Char>(TextOffset<Char>(cell)) : CText<Char>();
}
template CText<char> TextOf(const BDS&, const ValueCell&);
template CText<wchar_t> TextOf(const BDS&, const ValueCell&);

void FreeValueContents(BDS& bds, ValueCell& cell) {
  // The cell is emptied first, because releasing an object can run script code that looks at it.
  ValueCell old = std::exchange(cell, {});
  if (Is(old, ORN_UNICODE)) bds.heap.Free(old.wideText);
  if (Is(old, ORN_ARRAY)) {
    FreeArrayValue(bds, *old.array);
  } else if (Is(old, ORN_STRING)) {
    bds.heap.Free(old.text);
  }
  if (Is(old, ORN_VARIANT)) Foreign().release(old);
}

void StoreValue(BDS& bds, ValueCell& cell, Value&& value) {
  // Variables always hold an array's current block.
  if (Is(value, ORN_ARRAY) && value.array != &ArrayOf(value)) value.SetArray(ArrayOf(value));
  ValueCell old = std::exchange(cell, value.Release());
  if (old.flags & kOwningFlags) FreeValueContents(bds, old);
}

void Value::SetText(std::string_view characters) { Adopt({.flags = ORN_STRING, .text = bds_->heap.Store(characters)}); }

void Value::SetText(std::wstring_view characters) {
  Adopt({.flags = ORN_UNICODE, .wideText = bds_->heap.Store(characters)});
}

void Value::SetArray(ArrayBlock& block) {
  HoldArray(*bds_, block);
  Adopt({.flags = ORN_ARRAY, .array = &block});
}

bool Value::CopyOwning(const ValueCell& source) {
  if (Is(source, ORN_ARRAY)) {
    SetArray(ArrayOf(source));
    return true;
  }

  // The copy gains each flag only once it owns that part.
  Value copy(*bds_);
  copy.real = source.real;
  copy.integer = source.integer;
  if (Is(source, ORN_STRING)) {
    copy.text = bds_->heap.Duplicate<char>(source.text);
    copy.flags |= ORN_STRING;
  }
  if (Is(source, ORN_UNICODE)) {
    copy.wideText = bds_->heap.Duplicate<wchar_t>(source.wideText);
    copy.flags |= ORN_UNICODE;
  }
  if (Is(source, ORN_VARIANT) && !Foreign().copy(*bds_, source, copy.variant)) return false;
  copy.flags = source.flags;
  Adopt(copy.Release());
  return true;
}
