#include "builtins/files/encodings.h"

#include "base/text.h"

namespace {

// Where in a unit its low byte is.
size_t LowBytePlace(Encoding encoding) { return encoding == Encoding::BigEndian ? 1 : 0; }

}  // namespace

std::wstring DecodeUnits(std::string_view bytes, Encoding encoding) {
  const size_t low = LowBytePlace(encoding);
  std::wstring text(bytes.size() / 2, L'\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = MAKEWORD(Byte(bytes[2 * i + low]), Byte(bytes[2 * i + 1 - low]));
  return text;
}

void AppendUnits(std::string& bytes, std::wstring_view text, Encoding encoding) {
  const size_t low = LowBytePlace(encoding);
  size_t at = bytes.size();
  bytes.resize(at + 2 * text.size());
  for (const wchar_t unit : text) {
    bytes[at + low] = static_cast<char>(LOBYTE(unit));
    bytes[at + 1 - low] = static_cast<char>(HIBYTE(unit));
    at += 2;
  }
}
