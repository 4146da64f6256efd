// Conversions between the forms of a value. Each adds a form and keeps the others, except that a float which is
// rounded to an integer stops being a float.
#pragma once

#include <optional>
#include <string>

#include "core/bds.h"

// These answer false for a value that has no such form. Only a failure of another kind sets the error word.
bool ValueToStringA(BDS& bds, Value& value);
bool ValueToStringW(BDS& bds, Value& value);
bool ValueToFloat(BDS& bds, Value& value);

enum class Floats { Refuse, Round };
bool ValueToInt(BDS& bds, Value& value, Floats floats = Floats::Round);

// Makes the value an integer where that loses nothing, else a float.
bool ValueToNumber(BDS& bds, Value& value);

// The value's text in that width; nothing, with the error word set, when it has none.
template <class Char>
std::optional<CText<Char>> RequireText(BDS& bds, Value& value) {
  if constexpr (kIsWide<Char>) {
    if (!ValueToStringW(bds, value)) return FailUnlessFailed(bds, Message::NotConvertibleToUnicode);
  } else {
    if (!ValueToStringA(bds, value)) return FailUnlessFailed(bds, Message::NotConvertibleToString);
  }
  return value.Text<Char>();
}

// A copy of the 8-bit text of a cell, which stays as it is.
std::optional<std::string> CellText(BDS& bds, const ValueCell& cell);

// The text of a float under the Decimals setting; nothing, with the error word set, for a NaN.
std::optional<std::string> FloatToText(BDS& bds, double number);

// The number in the text of a cell; an overflow is no number.
std::optional<int> TextAsInt(const BDS& bds, const ValueCell& cell);
std::optional<double> TextAsFloat(const BDS& bds, const ValueCell& cell);

// Conversions of script text, in the script code page.
inline std::wstring Widen(const BDS& bds, std::string_view text) { return Widen(text, bds.settings.codePage); }
inline std::string Narrow(const BDS& bds, std::wstring_view text) { return Narrow(text, bds.settings.codePage); }
