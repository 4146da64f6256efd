// Numbers to text and back. The C library is not used: its two variants disagree on exponents, on rounding and on
// what counts as a number.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The digits of `value` in a base from 2 to 36, in upper case, after "-" for a negative value.
std::string IntToText(int64_t value, int base = 10);

// Reads spaces, a sign and digits up to the first other character, wrapping at 32 bits. No digits give 0.
int TextToInt(std::string_view text);
int TextToInt(std::wstring_view text);

// The same, but only for a text that has at least one digit and nothing after the digits.
std::optional<int> WholeTextToInt(std::string_view text);
std::optional<int> WholeTextToInt(std::wstring_view text);

// Digits only, in a base from 2 to 36, wrapping at 32 bits. The empty text gives 0.
std::optional<uint32_t> BaseTextToInt(std::string_view text, int base);
std::optional<uint32_t> BaseTextToInt(std::wstring_view text, int base);

// The value of a digit in base 36; 36 for any other character.
int DigitValue(wchar_t c);

// An optional sign and any number of digits, none included, between blanks and tabs.
bool IsIntegerText(std::string_view text, int base = 10);
bool IsIntegerText(std::wstring_view text, int base = 10);

// A whole text in decimal or exponent notation after leading white space. An overflow gives an infinity, an
// underflow 0.
std::optional<double> TextToFloat(std::string_view text);
std::optional<double> TextToFloat(std::wstring_view text);

// Settings of Decimals other than a number of places.
constexpr int kDecimalsDefault = -1;
constexpr int kDecimalsGeneral = -2;
constexpr int kDecimalsExponent = -3;

// The text of a float under a Decimals setting. Ties round away from zero; exponents have three digits.
std::string FloatToText(double value, int decimals);

// Orders two texts that WholeTextToInt accepts by their value, however long they are: -1, 0 or 1.
int CompareNumericStrings(std::string_view a, std::string_view b);
