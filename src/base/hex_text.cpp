#include "base/hex_text.h"

#include "base/number_text.h"
#include "base/text.h"

std::string BytesToHex(std::string_view bytes) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(2 * bytes.size());
  for (const char c : bytes) hex += {kDigits[Byte(c) / 16], kDigits[Byte(c) % 16]};
  return hex;
}

std::optional<std::string> HexToBytes(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string bytes(hex.size() / 2, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) {
    const int high = DigitValue(Byte(hex[2 * i]));
    const int low = DigitValue(Byte(hex[2 * i + 1]));
    if (high >= 16 || low >= 16) return std::nullopt;
    bytes[i] = static_cast<char>(high * 16 + low);
  }
  return bytes;
}
