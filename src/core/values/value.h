// Script values. Every cell, whether of a variable, an array or a temporary, owns what it holds: its texts, one
// reference to its array, and its VARIANT.
#pragma once

#include <string_view>
#include <utility>

#include "base/text.h"
#include "core/values/symbols.h"
#include "orn/orn.h"

constexpr uint32_t kTextFlags = ORN_STRING | ORN_UNICODE;
constexpr uint32_t kOwningFlags = kTextFlags | ORN_ARRAY | ORN_VARIANT;

template <class Char>
constexpr uint32_t kTextFlag = kIsWide<Char> ? ORN_UNICODE : ORN_STRING;

// Whether the value has the type, which may be made of several bits.
constexpr bool Is(const ValueCell& cell, uint32_t type) { return (cell.flags & type) == type; }
constexpr bool HasValue(const ValueCell& cell) { return (cell.flags & (kOwningFlags | ORN_INT | ORN_FLOAT)) != 0; }

template <class Char>
constexpr auto& TextOffset(auto& cell) {
  return kIsWide<Char> ? cell.wideText : cell.text;
}

// The text of that width, or the empty text when the cell has no such form. Valid until the cell changes.
template <class Char>
CText<Char> TextOf(const BDS& bds, const ValueCell& cell);

// Releases what the cell holds and leaves it undefined.
void FreeValueContents(BDS& bds, ValueCell& cell);

// Names a variable, or a cell of the array in it, in a way that stays safe while script code runs. Resolve, in
// variables.h, finds the cell as it is then.
struct Origin {
  static constexpr uint32_t kWholeVariable = UINT32_MAX;

  Symbol name = Symbol::None;
  int level = 0;
  uint32_t element = kWholeVariable;

  explicit operator bool() const { return name != Symbol::None; }
  bool operator==(const Origin&) const = default;
};

// A temporary: an operand, an argument or a result. It starts as the integer 0. The setters replace the whole value,
// its origin included, and may be given a part of the value itself.
class Value : public ValueCell {
 public:
  explicit Value(BDS& bds) : ValueCell{.flags = ORN_INT}, bds_(&bds) {}
  Value(Value&& other) noexcept : ValueCell(other.Release()), origin(other.origin), bds_(other.bds_) {}
  Value& operator=(Value&& other) noexcept {
    const Origin from = other.origin;
    Adopt(other.Release());
    origin = from;
    return *this;
  }
  ~Value() { Clear(); }

  // `type` is ORN_INT, or one of the handle types ORN_FILE and ORN_BINBUF.
  void SetInt(int number, uint32_t type = ORN_INT) {
    Clear();
    integer = number;
    flags = type;
  }
  void SetFloat(double number) {
    Clear();
    real = number;
    flags = ORN_FLOAT;
  }
  void SetText(std::string_view characters);
  void SetText(std::wstring_view characters);
  // Adds a reference.
  void SetArray(ArrayBlock& block);

  // False, with the error word set, when a VARIANT cannot be copied. A value that has been moved from may be refilled
  // so.
  [[clang::reinitializes]] bool CopyFrom(const ValueCell& source) {
    if (source.flags & kOwningFlags) return CopyOwning(source);
    Clear();
    real = source.real;
    integer = source.integer;
    flags = source.flags;
    return true;
  }

  // Takes over what a bare cell owns, or hands it over and becomes the integer 0.
  void Adopt(const ValueCell& contents) {
    Clear();
    static_cast<ValueCell&>(*this) = contents;
  }
  [[nodiscard]] ValueCell Release() { return std::exchange<ValueCell, ValueCell>(*this, {.flags = ORN_INT}); }

  template <class Char>
  CText<Char> Text() const {
    return TextOf<Char>(*bds_, *this);
  }

  Origin origin;  // the variable or array element that the value was read from, if any

 private:
  void Clear() {
    if (flags & kOwningFlags) FreeValueContents(*bds_, *this);
    origin.name = Symbol::None;
  }
  bool CopyOwning(const ValueCell& source);

  BDS* bds_;
};

// Moves a value into a variable's or an array's cell. Releasing the old contents can run script code, so the cell
// must not be used afterwards.
void StoreValue(BDS& bds, ValueCell& cell, Value&& value);

// A new value from an integer, a float or a text of either width.
template <class T>
Value MakeValue(BDS& bds, const T& content) {
  Value value(bds);
  if constexpr (std::is_integral_v<T>) {
    value.SetInt(static_cast<int>(content));
  } else if constexpr (std::is_floating_point_v<T>) {
    value.SetFloat(content);
  } else {
    value.SetText(content);
  }
  return value;
}
