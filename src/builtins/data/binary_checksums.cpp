// Checksums of a binary buffer's data, as lower-case hexadecimal text.
#include "base/hex_text.h"
#include "builtins/data/binary_buffers.h"
#include "builtins/data/zlib_api.h"
#include "core/language/call.h"

// After windows.h, on which it depends.
#include <wincrypt.h>

namespace {

const BYTE* Bytes(std::string_view data) { return reinterpret_cast<const BYTE*>(data.data()); }

// In four groups of eight digits.
std::optional<std::string> Md5Text(std::string_view data) {
  char digest[16];
  DWORD size = sizeof digest;
  if (!CryptHashCertificate(0, CALG_MD5, 0, Bytes(data), data.size(), reinterpret_cast<BYTE*>(digest), &size)) {
    return std::nullopt;
  }
  std::string text = ToLower(BytesToHex({digest, size}));
  for (const size_t at : {24, 16, 8}) text.insert(at, "-");
  return text;
}

// CRC-16/ARC.
unsigned Crc16(std::string_view data) {
  static constexpr auto kTable = [] {
    constexpr unsigned kPolynomial = 0xA001;
    std::array<uint16_t, 256> table{};
    for (unsigned byte = 0; byte < table.size(); ++byte) {
      table[byte] = byte;
      for (int bit = 0; bit < 8; ++bit) table[byte] = table[byte] >> 1 ^ (table[byte] & 1 ? kPolynomial : 0);
    }
    return table;
  }();
  unsigned crc = 0;
  for (const char c : data) crc = crc >> 8 ^ kTable[(crc ^ c) & 0xFF];
  return crc;
}

void BinaryChecksum(Call& call) {
  enum Request { kMd5, kCrc16, kCrc32 };
  const BinBufSlot* buffer = CheckBinBufHandle(call.bds, call.Int(1));
  const int request = call.Int(2);
  if (!buffer) return;
  const std::string_view data = buffer->Data();
  if (request == kCrc16) return call.Return(Format("%04x", Crc16(data)));
  if (request == kCrc32) return call.Return(Format("%08lx", crc32(0, Bytes(data), data.size())));
  if (request != kMd5) return call.Fail(Message::BinaryChecksumInvalidRequest);
  const auto text = Md5Text(data);
  text ? call.Return(*text) : call.Fail(Message::FunctionFailed);
}

const BuiltinGroup kChecksumBuiltins = {{Keyword::BinaryChecksum, BinaryChecksum}};

}  // namespace
