// 16-bit text as the bytes that a buffer or a file holds.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

inline std::string Utf16ToBytes(std::wstring_view text, bool bigEndian = false) {
  std::string bytes(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
  for (size_t at = 0; bigEndian && at < bytes.size(); at += 2) std::swap(bytes[at], bytes[at + 1]);
  return bytes;
}

// An odd last byte is left out.
inline std::wstring BytesToUtf16(std::string_view bytes, bool bigEndian = false) {
  std::wstring text(bytes.size() / sizeof(wchar_t), L'\0');
  if (!text.empty()) std::memcpy(text.data(), bytes.data(), text.size() * sizeof(wchar_t));
  for (size_t at = 0; bigEndian && at < text.size(); ++at) text[at] = __builtin_bswap16(text[at]);
  return text;
}
