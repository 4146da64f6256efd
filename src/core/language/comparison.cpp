/*
 * Orders two values, first as integers, then as floats, and as texts when either side does not
 * read as a number. CompareValues answers two plain integers itself and sends the rest through
 * OrderValues, which turns variants into script types before OrderPlain picks the kind of
 * comparison. An empty optional means failure throughout, while 0 means equal, so callers must
 * test the optional and not the number.
 */
#include "core/language/comparison.h"

#include "base/number_text.h"
#include "core/values/conversion.h"
#include "core/values/foreign_values.h"

namespace {

// From here on a text of digits may not fit an integer.
constexpr size_t kLongDigits = 10;

// Subtracting the two tests cannot overflow, as a - b could for integers far apart.
template <class T>
int Sign(T a, T b) {
  return (a > b) - (a < b);
}

bool IsNumber(const ValueCell& cell) { return (cell.flags & (ORN_INT | ORN_FLOAT)) != 0; }
// A binary buffer is refused even if it has a text flag.
bool IsComparable(const ValueCell& cell) {
  return (IsNumber(cell) || (cell.flags & kTextFlags)) && !Is(cell, ORN_BINBUF);
}

std::optional<int> AsInt(const BDS& bds, const ValueCell& cell) {
  if (Is(cell, ORN_INT)) return cell.integer;
  return Is(cell, ORN_FLOAT) ? std::nullopt : TextAsInt(bds, cell);
}

std::optional<double> AsFloat(const BDS& bds, const ValueCell& cell) {
  if (Is(cell, ORN_INT)) return cell.integer;
  return Is(cell, ORN_FLOAT) ? cell.real : TextAsFloat(bds, cell);
}

// Only pure texts count as long, and ten characters is the length of 2147483647, the largest
// 32-bit integer.
bool IsLongText(const BDS& bds, const ValueCell& cell) {
  return !IsNumber(cell) && std::max(TextOf<char>(bds, cell).size(), TextOf<wchar_t>(bds, cell).size()) >= kLongDigits;
}

// Compares the digits themselves, so the result does not depend on integers that a long text may
// have overflowed.
std::optional<int> OrderDigits(BDS& bds, const ValueCell& a, const ValueCell& b) {
  const auto first = CellText(bds, a);
  const auto second = CellText(bds, b);
  if (!first || !second) return FailUnlessFailed(bds, Message::NotConvertibleToString);
  return CompareNumericStrings(*first, *second);
}

std::optional<int> OrderFloats(BDS& bds, double a, double b, Compare purpose) {
  // For equality, floats that differ in value still go on to the comparison of their printed
  // forms.
  if (purpose == Compare::ForOrder || a == b) return Sign(a, b);
  const auto first = FloatToText(bds, a);
  const auto second = FloatToText(bds, b);
  if (!first || !second) return std::nullopt;
  // Only zero or not zero has a meaning here. 10.5 against 9.5 gives -1, because the text "10.5"
  // sorts before "9.5".
  return CompareByLocale(CText<char>(*first), CText<char>(*second));
}

template <class Char>
std::optional<int> OrderTexts(BDS& bds, const ValueCell& a, const ValueCell& b, Case rule) {
  // Holds the converted side. It must outlive the comparison, as the text found may lie in it, and
  // being a copy it leaves the caller's cell unchanged.
  Value converted(bds);
  // At most one side lacks a text of this width.
  const auto textOf = [&](const ValueCell& cell) -> std::optional<CText<Char>> {
    if (Is(cell, kTextFlag<Char>)) return TextOf<Char>(bds, cell);
    return converted.CopyFrom(cell) ? RequireText<Char>(bds, converted) : std::nullopt;
  };
  const auto first = textOf(a);
  const auto second = textOf(b);
  if (!first || !second) return std::nullopt;
  return CompareByLocale(*first, *second, rule);
}

// 7 and "7" both read as integers and give 0. 2.5 and "3" fail as integers, then give -1 as
// floats. 5 and "abc" fail both times and are compared as texts.
std::optional<int> OrderPlain(BDS& bds, const ValueCell& a, const ValueCell& b, Compare purpose, Case rule) {
  if (!IsComparable(a) || !IsComparable(b)) return Fail(bds, Message::NotConvertibleToNumber);
  if (const auto first = AsInt(bds, a), second = AsInt(bds, b); first && second) {
    return IsLongText(bds, a) || IsLongText(bds, b) ? OrderDigits(bds, a, b) : Sign(*first, *second);
  }
  if (const auto first = AsFloat(bds, a), second = AsFloat(bds, b); first && second) {
    return OrderFloats(bds, *first, *second, purpose);
  }
  // One 16-bit side makes the comparison 16-bit. Two numbers never get this far, so at least one
  // side already is a text.
  return (a.flags | b.flags) & ORN_UNICODE ? OrderTexts<wchar_t>(bds, a, b, rule) : OrderTexts<char>(bds, a, b, rule);
}

// A variant that has no natural type, but raised no error, passes as it is; OrderPlain then
// decides whether it can be compared.
bool CopyInNaturalType(BDS& bds, const ValueCell& cell, Value& copy) {
  return copy.CopyFrom(cell) && (!Is(copy, ORN_VARIANT) || Foreign().toNaturalType(bds, copy) || !bds.Failed());
}

bool Holds(Keyword op, int order) {
  switch (op) {
    case Keyword::Equal:
      return order == 0;
    case Keyword::Less:
      return order < 0;
    case Keyword::LessEqual:
      return order <= 0;
    case Keyword::Greater:
      return order > 0;
    case Keyword::GreaterEqual:
      return order >= 0;
    // Covers both spellings of "not equal".
    default:
      return order != 0;
  }
}

}  // namespace

std::optional<int> OrderValues(BDS& bds, const ValueCell& a, const ValueCell& b, Compare purpose, Case rule) {
  // Without a variant the cells are compared where they are, with no copies.
  if (!((a.flags | b.flags) & ORN_VARIANT)) return OrderPlain(bds, a, b, purpose, rule);
  Value first(bds);
  Value second(bds);
  if (!CopyInNaturalType(bds, a, first) || !CopyInNaturalType(bds, b, second)) return std::nullopt;
  return OrderPlain(bds, first, second, purpose, rule);
}

bool CompareValues(BDS& bds, Keyword op, Value& left, const Value& right) {
  const bool isEquality = op == Keyword::Equal || op == Keyword::NotEqual || op == Keyword::Unequal;
  // The flags must be exactly ORN_INT, so an integer that also carries a text takes the longer
  // way.
  const auto order = left.flags == ORN_INT && right.flags == ORN_INT
                         ? Sign(left.integer, right.integer)
                         : OrderValues(bds, left, right, isEquality ? Compare::ForEquality : Compare::ForOrder);
  // After a failure `left` keeps its old value.
  if (order) left.SetInt(Holds(op, *order));
  return order.has_value();
}
