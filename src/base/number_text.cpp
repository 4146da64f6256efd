#include "base/number_text.h"

#include <charconv>
#include <climits>
#include <cmath>

#include "base/text.h"

namespace {

template <class Char>
bool TakeSign(TextView<Char>& text) {
  const bool negative = text.starts_with('-');
  if (negative || text.starts_with('+')) text.remove_prefix(1);
  return negative;
}

template <class Char>
bool TakeSpacesAndSign(TextView<Char>& text) {
  while (text.starts_with(' ')) text.remove_prefix(1);
  return TakeSign(text);
}

template <class Char>
uint32_t TakeDigits(TextView<Char>& text, int base) {
  uint32_t value = 0;
  for (; !text.empty() && DigitValue(text.front()) < base; text.remove_prefix(1)) {
    value = value * base + DigitValue(text.front());
  }
  return value;
}

template <class Char>
int ReadInt(TextView<Char> text) {
  const bool negative = TakeSpacesAndSign(text);
  const uint32_t magnitude = TakeDigits(text, 10);
  return static_cast<int>(negative ? -magnitude : magnitude);
}

template <class Char>
std::optional<uint32_t> ReadDigits(TextView<Char> text, int base) {
  const uint32_t value = TakeDigits(text, base);
  if (!text.empty() || base < 2 || base > 36) return std::nullopt;
  return value;
}

template <class Char>
std::optional<int> ReadWholeInt(TextView<Char> text) {
  const bool negative = TakeSpacesAndSign(text);
  const auto magnitude = ReadDigits(text, 10);
  if (text.empty() || !magnitude) return std::nullopt;
  return static_cast<int>(negative ? -*magnitude : *magnitude);
}

template <class Char>
bool HasIntegerForm(TextView<Char> text, int base) {
  text = Trim(text);
  TakeSign(text);
  return ReadDigits(text, base).has_value();
}

// For a number that no double can hold: whether that is because it is too large.
bool IsHuge(std::string_view number) {
  const size_t marker = std::min(number.find_first_of("eE"), number.size());
  const std::string_view digits = number.substr(0, marker);
  const double place = static_cast<double>(std::min(digits.find('.'), digits.size())) -
                       static_cast<double>(digits.find_first_not_of("0."));
  return place + TextToFloat(number.substr(std::min(marker + 1, number.size()))).value_or(0) > 0;
}

// A magnitude as d.ddd... times ten to the exponent.
struct Decimal {
  std::string digits;
  int exponent = 0;

  explicit Decimal(double magnitude) {
    // Enough digits to tell an exact tie from a value next to it.
    char buffer[64];
    char* end = std::to_chars(buffer, std::end(buffer), magnitude, std::chars_format::scientific, 40).ptr;
    char* marker = std::find(buffer, end, 'e');
    digits = buffer[0] + std::string(buffer + 2, marker);
    exponent = TextToInt(std::string_view(marker + 1, end));
  }

  void RoundTo(int count) {
    bool carry = Digit(count) >= '5';
    digits.resize(std::max(count, 0), '0');
    for (auto digit = digits.rbegin(); carry && digit != digits.rend(); ++digit) {
      carry = *digit == '9';
      *digit = carry ? '0' : *digit + 1;
    }
    if (!carry) return;
    digits.insert(0, 1, '1');
    ++exponent;
  }

  char Digit(int index) const { return index >= 0 && index < std::ssize(digits) ? digits[index] : '0'; }
};

std::string FixedText(Decimal number, int places) {
  number.RoundTo(number.exponent + 1 + places);
  std::string text;
  for (int power = std::max(number.exponent, 0); power >= -places; --power) {
    text += number.Digit(number.exponent - power);
    if (power == 0) text += '.';
  }
  return text;
}

std::string ExponentText(Decimal number, int places) {
  number.RoundTo(1 + places);
  return number.digits.substr(0, 1) + '.' + number.digits.substr(1, places) + Format("e%+04d", number.exponent);
}

// Removes the zeros at the end of the fraction, and a point that is left alone.
std::string WithoutTrailingZeros(std::string text) {
  const size_t end = std::min(text.find('e'), text.size());
  size_t keep = text.find_last_not_of('0', end - 1);
  if (text[keep] != '.') ++keep;
  return text.erase(keep, end - keep);
}

std::string GeneralText(Decimal number) {
  constexpr int kSignificant = 6;
  number.RoundTo(kSignificant);
  const bool fixed = number.exponent >= -4 && number.exponent < kSignificant;
  return WithoutTrailingZeros(fixed ? FixedText(number, kSignificant - 1 - number.exponent)
                                    : ExponentText(number, kSignificant - 1));
}

std::string MagnitudeText(double magnitude, int decimals) {
  constexpr double kLargestFixed = 999999999;
  constexpr double kSmallestFixed = 0.0001;
  constexpr int kDefaultPlaces = 8;
  if (!std::isfinite(magnitude)) return std::isnan(magnitude) ? "1.#QNAN" : "1.#INF";

  const Decimal number(magnitude);
  if (decimals == kDecimalsGeneral) return GeneralText(number);
  if (decimals == kDecimalsExponent) return ExponentText(number, 6);

  const int places = decimals >= 0 ? decimals : kDefaultPlaces;
  if (magnitude > kLargestFixed || (decimals == kDecimalsDefault && magnitude < kSmallestFixed)) {
    return ExponentText(number, places);
  }
  if (decimals >= 0) return FixedText(number, places);
  const std::string text = WithoutTrailingZeros(FixedText(number, places));
  return text.find('.') == text.npos ? text + ".0" : text;
}

}  // namespace

std::string IntToText(int64_t value, int base) {
  char buffer[72];
  char* end = std::to_chars(buffer, std::end(buffer), value, base).ptr;
  const std::string_view text(buffer, end);
  return base > 10 ? ToUpper(text) : std::string(text);
}

int DigitValue(wchar_t c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return 36;
}

int TextToInt(std::string_view text) { return ReadInt(text); }
int TextToInt(std::wstring_view text) { return ReadInt(text); }
std::optional<int> WholeTextToInt(std::string_view text) { return ReadWholeInt(text); }
std::optional<int> WholeTextToInt(std::wstring_view text) { return ReadWholeInt(text); }
std::optional<uint32_t> BaseTextToInt(std::string_view text, int base) { return ReadDigits(text, base); }
std::optional<uint32_t> BaseTextToInt(std::wstring_view text, int base) { return ReadDigits(text, base); }
bool IsIntegerText(std::string_view text, int base) { return HasIntegerForm(text, base); }
bool IsIntegerText(std::wstring_view text, int base) { return HasIntegerForm(text, base); }

std::optional<double> TextToFloat(std::string_view text) {
  text.remove_prefix(std::min(text.find_first_not_of(" \t\n\v\f\r"), text.size()));
  const bool negative = TakeSign(text);
  if (text.empty() || !(IsDigit(text.front()) || text.front() == '.')) return std::nullopt;

  double magnitude = 0;
  const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  if (end != text.data() + text.size()) return std::nullopt;
  if (problem == std::errc::result_out_of_range) magnitude = IsHuge(text) ? HUGE_VAL : 0;
  return negative ? -magnitude : magnitude;
}

std::optional<double> TextToFloat(std::wstring_view text) {
  if (std::ranges::any_of(text, [](wchar_t c) { return c > 'e'; })) return std::nullopt;
  return TextToFloat(std::string(text.begin(), text.end()));
}

std::string FloatToText(double value, int decimals) {
  if (value == 0 && decimals == kDecimalsDefault) return "0.0";
  if (decimals == 0 && std::abs(value) <= INT_MAX) return IntToText(std::llround(value));
  return (value < 0 ? "-" : "") + MagnitudeText(std::abs(value), decimals);
}

int CompareNumericStrings(std::string_view a, std::string_view b) {
  const auto takeSign = [](std::string_view& text) {
    const bool negative = TakeSpacesAndSign(text);
    while (text.starts_with('0')) text.remove_prefix(1);
    return text.empty() ? 0 : negative ? -1 : 1;
  };
  const int signA = takeSign(a);
  const int signB = takeSign(b);
  if (signA != signB) return signA < signB ? -1 : 1;
  if (a == b) return 0;
  return std::pair(a.size(), a) < std::pair(b.size(), b) ? -signA : signA;
}
