#include "core/language/operators.h"

#include <cmath>

#include "core/values/conversion.h"

namespace {

constexpr double kLargestFloat = 1e300;
constexpr double kSmallestFloat = 1e-300;

uint32_t IntegerPower(uint32_t base, uint32_t exponent) {
  uint32_t power = 1;
  for (; exponent != 0; exponent >>= 1, base *= base) {
    if (exponent & 1) power *= base;
  }
  return power;
}

// Wider than 32 bits, so that nothing overflows before the result wraps.
std::optional<int64_t> IntegerResult(BDS& bds, Keyword op, int64_t a, int64_t b) {
  using enum Keyword;
  switch (op) {
    case Plus:
      return a + b;
    case Minus:
      return a - b;
    case Star:
      return a * b;
    case Slash:
    case Mod:
      if (b == 0) return Fail(bds, ::Message::DivideByZero);
      if (b == -1) return op == Slash ? -a : 0;
      return op == Slash ? static_cast<int>(a) / static_cast<int>(b) : static_cast<int>(a) % static_cast<int>(b);
    case Power:
      if (b < 0) return Fail(bds, ::Message::NegativeExponent);
      return IntegerPower(static_cast<uint32_t>(a), static_cast<uint32_t>(b));
    case Ampersand:
      return a & b;
    case Bar:
      return a | b;
    case Caret:
      return a ^ b;
    case ShiftLeft:
      return static_cast<uint32_t>(a) << (b & 31);
    case ShiftRight:
      return a >> (b & 31);
    case LogicalAnd:
      return a && b;
    case LogicalOr:
      return a || b;
    default:
      return Fail(bds, ::Message::IllegalBinaryOperation);
  }
}

std::optional<double> FloatResult(BDS& bds, Keyword op, double a, double b) {
  switch (op) {
    case Keyword::Plus:
      return a + b;
    case Keyword::Minus:
      return a - b;
    case Keyword::Star:
      return a * b;
    case Keyword::Slash:
    case Keyword::Mod:
      if (b == 0) return Fail(bds, Message::DivideByZero);
      return op == Keyword::Slash ? a / b : a - b * std::trunc(a / b);
    case Keyword::Power: {
      const double power = std::pow(a, b);
      if (const Message error = MathError(power, a == 0); error != Message::None) return Fail(bds, error);
      return power;
    }
    default:
      return Fail(bds, Message::IllegalBinaryOperation);
  }
}

bool ApplyToFloats(BDS& bds, Keyword op, Value& left, Value& right) {
  const double a = Is(left, ORN_INT) ? left.integer : left.real;
  const double b = Is(right, ORN_INT) ? right.integer : right.real;
  if (op == Keyword::LogicalAnd || op == Keyword::LogicalOr) {
    left.SetInt(op == Keyword::LogicalAnd ? a != 0 && b != 0 : a != 0 || b != 0);
    return true;
  }
  const auto result = FloatResult(bds, op, a, b);
  if (!result) return false;
  if (std::abs(*result) > kLargestFloat) return Fail(bds, Message::MathOverflow);
  left.SetFloat(std::abs(*result) < kSmallestFloat ? 0 : *result);
  return true;
}

bool RequireNumber(BDS& bds, Value& value) {
  return (value.flags & (ORN_INT | ORN_FLOAT)) || ValueToNumber(bds, value) ||
         Fail(bds, Message::NotConvertibleToNumber);
}

template <class Char>
bool Join(BDS& bds, Value& left, Value& right) {
  constexpr auto toText = kIsWide<Char> ? ValueToStringW : ValueToStringA;
  if (!toText(bds, left) || !toText(bds, right)) return FailUnlessFailed(bds, Message::NotConvertibleToString);
  ValueCell joined{.flags = kTextFlag<Char>};
  TextOffset<Char>(joined) = bds.heap.Append<Char>(TextOffset<Char>(left), right.Text<Char>());
  left.flags &= ~kTextFlag<Char>;
  left.Adopt(joined);
  return true;
}

}  // namespace

bool ApplyBinaryOperator(BDS& bds, Keyword op, Value& left, Value& right) {
  if (!RequireNumber(bds, left) || !RequireNumber(bds, right)) return false;
  if (!Is(left, ORN_INT) || !Is(right, ORN_INT)) return ApplyToFloats(bds, op, left, right);
  const auto result = IntegerResult(bds, op, left.integer, right.integer);
  if (result) left.SetInt(static_cast<int>(*result));
  return result.has_value();
}

bool ApplyUnaryOperator(BDS& bds, Keyword op, Value& value) {
  if (!RequireNumber(bds, value)) return false;
  const bool isInt = Is(value, ORN_INT);
  if (op == Keyword::Not) {
    value.SetInt(isInt ? value.integer == 0 : value.real == 0);
  } else if (op == Keyword::Tilde && isInt) {
    value.SetInt(~value.integer);
  } else if (op == Keyword::Plus || op == Keyword::Minus) {
    const int64_t sign = op == Keyword::Plus ? 1 : -1;
    isInt ? value.SetInt(static_cast<int>(sign * value.integer))
          : value.SetFloat(static_cast<double>(sign) * value.real);
  } else {
    return Fail(bds, Message::IllegalUnaryOperation);
  }
  return true;
}

bool ConcatenateValues(BDS& bds, Value& left, Value& right) {
  const bool wide = (left.flags | right.flags) & (ORN_UNICODE | ORN_VARIANT);
  return wide ? Join<wchar_t>(bds, left, right) : Join<char>(bds, left, right);
}

Message MathError(double result, bool atPole) {
  if (std::isnan(result)) return Message::MathDomain;
  if (std::isinf(result)) return atPole ? Message::MathSingularity : Message::MathOverflow;
  return Message::None;
}
