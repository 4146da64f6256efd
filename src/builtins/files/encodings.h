// The encodings of text files, which a byte-order mark tells apart.
#pragma once

#include <string>
#include <string_view>

enum class Encoding { Ansi, LittleEndian, BigEndian };

constexpr std::wstring_view kByteOrderMark = L"\xFEFF";
constexpr size_t kMarkBytes = 2;

// By the first bytes of a file.
constexpr Encoding EncodingOf(std::string_view start) {
  if (start.starts_with("\xFF\xFE")) return Encoding::LittleEndian;
  return start.starts_with("\xFE\xFF") ? Encoding::BigEndian : Encoding::Ansi;
}

// These two are for the 16-bit encodings. Half a unit at the end is dropped.
std::wstring DecodeUnits(std::string_view bytes, Encoding encoding);
void AppendUnits(std::string& bytes, std::wstring_view text, Encoding encoding);
