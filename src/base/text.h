// Text in its two widths. 8-bit text is in the ANSI code page, where a character may take two bytes; in 16-bit text
// every code unit counts as a character.
#pragma once

#include <windows.h>

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

template <class Char>
using Text = std::basic_string<Char>;
template <class Char>
using TextView = std::basic_string_view<Char>;

template <class Char>
constexpr bool kIsWide = std::is_same_v<Char, wchar_t>;

// A view that ends at a terminator, so that it can be handed to Windows.
template <class Char>
class CText : public TextView<Char> {
 public:
  constexpr CText() : TextView<Char>(kEmpty) {}
  constexpr CText(const Char* text) : TextView<Char>(text ? text : kEmpty) {}
  constexpr CText(const Char* text, size_t length) : TextView<Char>(text, length) {}
  CText(const Text<Char>& text) : TextView<Char>(text) {}

  const Char* c_str() const { return this->data(); }
  void remove_suffix(size_t) = delete;

 private:
  static constexpr Char kEmpty[1] = {};
};

// For the optional texts of Windows functions.
template <class Char>
const Char* NullIfEmpty(CText<Char> text) {
  return text.empty() ? nullptr : text.c_str();
}

// ---- Characters ----

// What the system says about each byte of the ANSI code page, asked once.
struct AnsiTraits {
  bool doubleByte = false;
  std::array<bool, 256> lead{}, letter{}, letterOrDigit{};
  std::array<char, 256> upper{}, lower{};
};
extern const AnsiTraits kAnsi;

constexpr unsigned char Byte(char c) { return static_cast<unsigned char>(c); }
constexpr bool IsBlank(wchar_t c) { return c == ' ' || c == '\t'; }
constexpr bool IsDigit(wchar_t c) { return c >= '0' && c <= '9'; }
constexpr bool IsQuote(wchar_t c) { return c == '"' || c == '\'' || c == '`'; }
inline bool IsLeadByte(char c) { return kAnsi.lead[Byte(c)]; }
inline bool IsLetter(char c) { return kAnsi.letter[Byte(c)]; }
inline bool IsLetterOrDigit(char c) { return kAnsi.letterOrDigit[Byte(c)]; }

inline char UpperCase(char c) { return kAnsi.upper[Byte(c)]; }
inline char LowerCase(char c) { return kAnsi.lower[Byte(c)]; }
wchar_t UpperCase(wchar_t c);

// Whether a character can be longer than one code unit.
template <class Char>
bool HasLongCharacters() {
  return !kIsWide<Char> && kAnsi.doubleByte;
}

// The number of code units in the character that starts at `at`.
inline size_t CharLength(std::string_view text, size_t at = 0) {
  return IsLeadByte(text[at]) && at + 1 < text.size() ? 2 : 1;
}
inline size_t CharLength(std::wstring_view, size_t = 0) { return 1; }

// Where the character `count` characters behind `from` starts; at most the end of the text.
template <class Char>
size_t SkipCharacters(TextView<Char> text, size_t count, size_t from = 0) {
  if (!HasLongCharacters<Char>()) return from + std::min(count, text.size() - from);
  for (; count > 0 && from < text.size(); --count) from += CharLength(text, from);
  return from;
}

template <class Char>
size_t CountCharacters(TextView<Char> text) {
  if (!HasLongCharacters<Char>()) return text.size();
  size_t count = 0;
  for (size_t at = 0; at < text.size(); at += CharLength(text, at)) ++count;
  return count;
}

// The first or last character that is one of the one-unit characters in `set`, never a trail byte; npos for none.
template <class Char>
size_t FindFirstOf(TextView<Char> text, std::type_identity_t<TextView<Char>> set, size_t from = 0) {
  for (size_t at = from; at < text.size(); at += CharLength(text, at)) {
    if (set.find(text[at]) != set.npos) return at;
  }
  return text.npos;
}

template <class Char>
size_t FindLastOf(TextView<Char> text, std::type_identity_t<TextView<Char>> set) {
  size_t last = text.npos;
  for (size_t at = 0; (at = FindFirstOf(text, set, at)) != text.npos; ++at) last = at;
  return last;
}

// ---- Cutting and copying ----

template <class Char>
TextView<Char> TrimLeft(TextView<Char> text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

template <class Char>
TextView<Char> TrimRight(TextView<Char> text) {
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

template <class Char>
TextView<Char> Trim(TextView<Char> text) {
  return TrimRight(TrimLeft(text));
}

template <class Char>
TextView<Char> UpToTerminator(TextView<Char> text) {
  return text.substr(0, text.find(Char{}));
}

// At most `limit` code units from the start, without splitting a double-byte character.
std::string_view Truncated(std::string_view text, size_t limit);
inline std::wstring_view Truncated(std::wstring_view text, size_t limit) { return text.substr(0, limit); }

// Fills a buffer that an interface provides: as much as fits, and a terminator. Returns the length copied.
size_t XStrCopy(std::span<char> buffer, std::string_view text);
size_t XStrCopy(std::span<wchar_t> buffer, std::wstring_view text);

// ---- Case and order ----

// The system's case mapping of whole texts.
std::string ToUpper(std::string_view text);
std::string ToLower(std::string_view text);
std::wstring ToUpper(std::wstring_view text);
std::wstring ToLower(std::wstring_view text);

// Unit by unit after upper-casing; no locale rules.
bool EqualsNoCase(std::string_view a, std::string_view b);
bool EqualsNoCase(std::wstring_view a, std::wstring_view b);
inline bool StartsWithNoCase(std::string_view text, std::string_view start) {
  return EqualsNoCase(text.substr(0, start.size()), start);
}
inline bool StartsWithNoCase(std::wstring_view text, std::wstring_view start) {
  return EqualsNoCase(text.substr(0, start.size()), start);
}

enum class Case { Exact, Ignore };

// The order of the user's locale, in which a < A < b: -1, 0 or 1.
int CompareByLocale(CText<char> a, CText<char> b, Case rule = Case::Exact);
int CompareByLocale(CText<wchar_t> a, CText<wchar_t> b, Case rule = Case::Exact);

// ---- Conversion ----

// Both give the empty text when the code page is unknown.
std::wstring Widen(std::string_view text, UINT codePage = CP_ACP);
std::string Narrow(std::wstring_view text, UINT codePage = CP_ACP);

// printf into a string. Not for floats: number_text.h has their texts.
[[gnu::format(printf, 1, 2)]] std::string Format(const char* format, ...);

// Calls a Windows function of the GetCurrentDirectory kind, `fill(buffer, size)`, with a buffer that is large enough.
template <class Char, class Fill>
Text<Char> QueryText(Fill fill) {
  Text<Char> text(MAX_PATH, Char{});
  for (;;) {
    const size_t length = fill(text.data(), static_cast<DWORD>(text.size()));
    const bool fitted = length < text.size();
    text.resize(fitted ? length : std::max(length + 1, 2 * text.size()));
    if (fitted) return text;
  }
}
