/*
 * Gives a value further forms in place, starting from whichever form it already has. Each
 * conversion first returns early if the form is there, then passes VARIANTs to the Foreign()
 * table, and otherwise goes through the number or text in the value. New texts are stored in
 * bds.heap, and the flag for a form is set once its data is in place.
 */
#include "core/values/conversion.h"

#include <cmath>

#include "base/number_text.h"
#include "core/values/foreign_values.h"

namespace {

// Two below the largest int, so adding a half before the cast cannot overflow.
constexpr double kLargestRoundable = 2147483645;

// The value must not have a text of this width yet, or the hold on the old one would be lost. If
// Store throws, the flag is still unset.
template <class Char>
bool AddText(BDS& bds, Value& value, TextView<Char> text) {
  TextOffset<Char>(value) = bds.heap.Store(text);
  value.flags |= kTextFlag<Char>;
  return true;
}

// A value can be both integer and float; the integer then supplies the text.
std::optional<std::string> NumberText(BDS& bds, const ValueCell& value) {
  if (Is(value, ORN_INT)) return IntToText(value.integer);
  if (Is(value, ORN_FLOAT)) return FloatToText(bds, value.real);
  return std::nullopt;
}

// A trial: a VARIANT that will not convert is no error.
bool TryCoerce(BDS& bds, uint32_t type, Value& value) {
  const Restorer pending(bds.error, Message::None);
  return Foreign().toScriptType(bds, type, value);
}

bool RoundToInt(Value& value) {
  // Written as a negation so that a NaN, which fails every comparison, is refused too.
  if (!(std::abs(value.real) <= kLargestRoundable)) return false;
  // The cast cuts towards zero, so halves round away from it: 2.5 becomes 3 and -2.5 becomes -3.
  value.integer = static_cast<int>(value.real + std::copysign(0.5, value.real));
  value.flags = (value.flags & ~ORN_FLOAT) | ORN_INT;
  return true;
}

}  // namespace

bool ValueToStringA(BDS& bds, Value& value) {
  if (Is(value, ORN_STRING)) return true;
  if (Is(value, ORN_VARIANT)) return Foreign().toScriptType(bds, ORN_STRING, value);
  if (Is(value, ORN_UNICODE)) return AddText<char>(bds, value, Narrow(bds, value.Text<wchar_t>()));
  const auto text = NumberText(bds, value);
  return text && AddText<char>(bds, value, *text);
}

bool ValueToStringW(BDS& bds, Value& value) {
  if (Is(value, ORN_UNICODE)) return true;
  if (Is(value, ORN_VARIANT)) return Foreign().toScriptType(bds, ORN_UNICODE, value);
  if (Is(value, ORN_STRING)) return AddText<wchar_t>(bds, value, Widen(bds, value.Text<char>()));
  const auto text = NumberText(bds, value);
  return text && AddText<wchar_t>(bds, value, Widen(*text));
}

bool ValueToFloat(BDS& bds, Value& value) {
  if (Is(value, ORN_FLOAT)) return true;
  if (Is(value, ORN_VARIANT)) {
    if (!Foreign().isText(value)) return TryCoerce(bds, ORN_FLOAT, value);
    // A VARIANT with text becomes a script string first, so that its number is read by the same
    // rules as any other text.
    if (!TryCoerce(bds, ORN_STRING, value)) return false;
  }
  const auto number = Is(value, ORN_INT) ? value.integer : TextAsFloat(bds, value);
  if (!number) return false;
  value.real = *number;
  value.flags |= ORN_FLOAT;
  return true;
}

bool ValueToInt(BDS& bds, Value& value, Floats floats) {
  if (Is(value, ORN_INT)) return true;
  // Only rounding turns a float into an integer; with Refuse even 2.0 is turned down.
  if (Is(value, ORN_FLOAT)) return floats == Floats::Round && RoundToInt(value);
  if (Is(value, ORN_VARIANT)) {
    if (!Foreign().isText(value)) {
      return (floats == Floats::Round || !Foreign().needsFloat(value)) && TryCoerce(bds, ORN_INT, value);
    }
    if (!TryCoerce(bds, ORN_STRING, value)) return false;
  }
  const auto number = TextAsInt(bds, value);
  if (!number) return false;
  value.integer = *number;
  value.flags |= ORN_INT;
  return true;
}

// A float stays a float, even a whole one. The text "3000000000" is too large for an integer and
// so becomes a float in the second try.
bool ValueToNumber(BDS& bds, Value& value) {
  return ValueToInt(bds, value, Floats::Refuse) || ValueToFloat(bds, value);
}

// Works on a copy because the conversion would add a form to the cell. The result has its own
// characters, as the copy's heap text goes with the copy.
std::optional<std::string> CellText(BDS& bds, const ValueCell& cell) {
  Value copy(bds);
  if (!copy.CopyFrom(cell) || !ValueToStringA(bds, copy)) return std::nullopt;
  return std::string(copy.Text<char>());
}

std::optional<std::string> FloatToText(BDS& bds, double number) {
  if (std::isnan(number)) return Fail(bds, Message::NotANumber);
  return FloatToText(number, bds.settings.decimals);
}

std::optional<int> TextAsInt(const BDS& bds, const ValueCell& cell) {
  return Is(cell, ORN_STRING) ? WholeTextToInt(TextOf<char>(bds, cell)) : WholeTextToInt(TextOf<wchar_t>(bds, cell));
}

std::optional<double> TextAsFloat(const BDS& bds, const ValueCell& cell) {
  const auto number =
      Is(cell, ORN_STRING) ? TextToFloat(TextOf<char>(bds, cell)) : TextToFloat(TextOf<wchar_t>(bds, cell));
  // An infinity counts as an overflow, hence as no number.
  return number && std::isfinite(*number) ? number : std::nullopt;
}
