#include "base/text.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <new>

namespace {

AnsiTraits AskAnsiTraits() {
  AnsiTraits traits;
  for (int code = 0; code < 256; ++code) {
    const char c = static_cast<char>(code);
    traits.lead[code] = IsDBCSLeadByte(code);
    traits.doubleByte |= traits.lead[code];
    traits.letter[code] = IsCharAlphaA(c);
    traits.letterOrDigit[code] = IsCharAlphaNumericA(c);
    traits.upper[code] = traits.lower[code] = c;
    if (traits.lead[code]) continue;
    CharUpperBuffA(&traits.upper[code], 1);
    CharLowerBuffA(&traits.lower[code], 1);
  }
  return traits;
}

template <class Char>
bool IsAscii(TextView<Char> text) {
  return std::ranges::all_of(text, [](Char c) { return static_cast<std::make_unsigned_t<Char>>(c) < 0x80; });
}

// Windows counts text in ints.
template <class Char>
int LengthForWindows(TextView<Char> text) {
  if (text.size() > INT_MAX) throw std::bad_alloc();
  return static_cast<int>(text.size());
}

template <class Char>
size_t CopyInto(std::span<Char> buffer, TextView<Char> text) {
  if (buffer.empty()) return 0;
  text = Truncated(text, buffer.size() - 1);
  std::char_traits<Char>::move(buffer.data(), text.data(), text.size());
  buffer[text.size()] = Char{};
  return text.size();
}

std::string MapCase(std::string_view text, const std::array<char, 256>& table, decltype(CharUpperBuffA)* system) {
  std::string mapped(text);
  if (kAnsi.doubleByte) {
    system(mapped.data(), LengthForWindows(text));
  } else {
    for (char& c : mapped) c = table[Byte(c)];
  }
  return mapped;
}

std::wstring MapCase(std::wstring_view text, decltype(CharUpperBuffW)* system) {
  std::wstring mapped(text);
  system(mapped.data(), LengthForWindows(text));
  return mapped;
}

template <class Char>
bool EqualUpperCased(TextView<Char> a, TextView<Char> b) {
  return std::ranges::equal(a, b, [](Char x, Char y) { return x == y || UpperCase(x) == UpperCase(y); });
}

}  // namespace

// Ahead of the other process-wide tables, which are built from text.
[[gnu::init_priority(200)]] const AnsiTraits kAnsi = AskAnsiTraits();

wchar_t UpperCase(wchar_t c) {
  if (c < 0x80) return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
  CharUpperBuffW(&c, 1);
  return c;
}

std::string_view Truncated(std::string_view text, size_t limit) {
  if (text.size() <= limit || !kAnsi.doubleByte) return text.substr(0, limit);
  size_t end = 0;
  while (end + CharLength(text, end) <= limit) end += CharLength(text, end);
  return text.substr(0, end);
}

size_t XStrCopy(std::span<char> buffer, std::string_view text) { return CopyInto(buffer, text); }
size_t XStrCopy(std::span<wchar_t> buffer, std::wstring_view text) { return CopyInto(buffer, text); }

std::string ToUpper(std::string_view text) { return MapCase(text, kAnsi.upper, CharUpperBuffA); }
std::string ToLower(std::string_view text) { return MapCase(text, kAnsi.lower, CharLowerBuffA); }
std::wstring ToUpper(std::wstring_view text) { return MapCase(text, CharUpperBuffW); }
std::wstring ToLower(std::wstring_view text) { return MapCase(text, CharLowerBuffW); }

bool EqualsNoCase(std::string_view a, std::string_view b) { return EqualUpperCased(a, b); }
bool EqualsNoCase(std::wstring_view a, std::wstring_view b) { return EqualUpperCased(a, b); }

int CompareByLocale(CText<char> a, CText<char> b, Case rule) {
  if (a == b) return 0;
  return (rule == Case::Exact ? lstrcmpA : lstrcmpiA)(a.c_str(), b.c_str());
}

int CompareByLocale(CText<wchar_t> a, CText<wchar_t> b, Case rule) {
  if (a == b) return 0;
  return (rule == Case::Exact ? lstrcmpW : lstrcmpiW)(a.c_str(), b.c_str());
}

std::wstring Widen(std::string_view text, UINT codePage) {
  if (codePage == CP_ACP && IsAscii(text)) return {text.begin(), text.end()};
  const int length = LengthForWindows(text);
  std::wstring wide(MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), length, wide.data(), static_cast<int>(wide.size()));
  return wide;
}

std::string Narrow(std::wstring_view text, UINT codePage) {
  if (codePage == CP_ACP && IsAscii(text)) return {text.begin(), text.end()};
  const int length = LengthForWindows(text);
  std::string narrow(WideCharToMultiByte(codePage, 0, text.data(), length, nullptr, 0, nullptr, nullptr), '\0');
  WideCharToMultiByte(codePage, 0, text.data(), length, narrow.data(), static_cast<int>(narrow.size()), nullptr,
                      nullptr);
  return narrow;
}

std::string Format(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::string text(std::max(std::vsnprintf(nullptr, 0, format, arguments), 0), '\0');
  va_end(arguments);

  va_start(arguments, format);
  std::vsnprintf(text.data(), text.size() + 1, format, arguments);
  va_end(arguments);
  return text;
}
