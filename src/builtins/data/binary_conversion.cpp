// Rewriting the data of a binary buffer: through a table, into another code page, or by compression.
#include <climits>
#include <memory>

#include "base/utf16_bytes.h"
#include "builtins/data/binary_buffers.h"
#include "builtins/data/zlib_api.h"
#include "core/language/call.h"

namespace {

// ---- Tables ----

struct XlateMode {
  size_t sourceUnit, targetUnit;
  Message wrongTableSize;
};

constexpr XlateMode kXlateModes[] = {
    {1, 1, Message::BinaryXlateTableSizeMode0},
    {1, 2, Message::BinaryXlateTableSizeMode1},
    {2, 1, Message::BinaryXlateTableSizeMode2},
    {2, 2, Message::BinaryXlateTableSizeMode3},
};

void BinaryXlate(Call& call) {
  BinBufSlot* buffer = CheckBinBufHandle(call.bds, call.Int(1));
  const BinBufSlot* table = CheckBinBufHandle(call.bds, call.Int(2));
  const size_t mode = call.Int(3);
  if (!buffer || !table || buffer->eod == 0) return;
  if (mode >= std::size(kXlateModes)) return call.Fail(Message::BinaryXlateInvalidMode);
  const auto [sourceUnit, targetUnit, wrongTableSize] = kXlateModes[mode];
  const std::string_view data = buffer->Data();
  if (table->Data().size() != targetUnit << 8 * sourceUnit) return call.Fail(wrongTableSize);
  if (data.size() % sourceUnit != 0) return call.Fail(Message::BinaryXlateOddData);
  const size_t length = data.size() / sourceUnit * targetUnit;
  if (length > buffer->Whole().size()) return call.Fail(Message::BinaryXlateNoRoom);

  std::string result(length, '\0');
  for (size_t at = 0, out = 0; at < data.size(); at += sourceUnit, out += targetUnit) {
    const size_t unit = Byte(data[at]) | (sourceUnit == 2 ? Byte(data[at + 1]) << 8 : 0);
    std::copy_n(table->bytes + unit * targetUnit, targetUnit, &result[out]);
  }
  buffer->SetData(result);
  call.Return(length);
}

// ---- Code pages ----

enum TextType { kAnsiText, kOemText, kOtherCodePage, kUnicodeText };
enum CaseChange { kKeepCase, kToUpper, kToLower };

// The system's case mapping, in place.
void ChangeCase(std::span<char> ansiText, unsigned change) {
  const auto length = static_cast<DWORD>(ansiText.size());
  if (change == kToUpper) CharUpperBuffA(ansiText.data(), length);
  if (change == kToLower) CharLowerBuffA(ansiText.data(), length);
}

void ChangeCase(std::span<wchar_t> text, unsigned change) {
  const auto length = static_cast<DWORD>(text.size());
  if (change == kToUpper) CharUpperBuffW(text.data(), length);
  if (change == kToLower) CharLowerBuffW(text.data(), length);
}

// From or to 16-bit text. The case is changed on the 16-bit side, since text in a code page other than ANSI has
// other letters.
std::string ConvertedWithCase(std::string_view data, bool widens, UINT codePage, unsigned change) {
  std::wstring text = widens ? Widen(data, codePage) : BytesToUtf16(data);
  ChangeCase(text, change);
  return widens ? Utf16ToBytes(text) : Narrow(text, codePage);
}

void BinaryConvert(Call& call) {
  BinBufSlot* buffer = CheckBinBufHandle(call.bds, call.Int(1));
  const unsigned from = call.Int(2);
  const unsigned to = call.Int(3);
  const UINT codePage = call.Int(4);
  const unsigned change = call.Int(5);
  if (!buffer) return;
  if (from > kUnicodeText || to > kUnicodeText) return call.Fail(Message::BinaryConvertInvalidType);
  if (change > kToLower) return call.Fail(Message::BinaryConvertInvalidFlags);
  if (buffer->eod == 0) return;

  const bool widens = from != kUnicodeText && to == kUnicodeText;
  const bool narrows = from == kUnicodeText && to != kUnicodeText;
  if (widens || narrows) {
    const std::string bytes = ConvertedWithCase(buffer->Data(), widens, codePage, change);
    if (bytes.empty()) return call.Fail(Message::BinaryConvertFailed);
    if (bytes.size() > buffer->Whole().size()) return call.Fail(Message::BinaryConvertNoRoom);
    buffer->SetData(bytes);
    return call.Return(buffer->eod);
  }
  const std::span<char> data(buffer->bytes, buffer->eod);
  if (from == kAnsiText && to == kOemText) {
    // OEM text has its case changed as the ANSI text that it is made from.
    ChangeCase(data, change);
    CharToOemBuffA(data.data(), data.data(), data.size());
    return call.Return(buffer->eod);
  }
  if (from == kOemText && to == kAnsiText) OemToCharBuffA(data.data(), data.data(), data.size());
  if (to == kUnicodeText) {
    ChangeCase({reinterpret_cast<wchar_t*>(data.data()), data.size() / sizeof(wchar_t)}, change);
  } else {
    ChangeCase(data, change);
  }
  call.Return(buffer->eod);
}

// ---- Compression ----

// Runs a zlib function through a work block, so that input and output may overlap and a failure changes nothing.
// Gives the length of the output.
template <class Function>
std::optional<uLong> RunZlib(std::string_view input, std::span<char> output, Function function) {
  // Given no room at all, uncompress would report a stream of one byte as an empty one.
  uLong length = std::max<size_t>(output.size(), 1);
  const std::unique_ptr<Bytef[]> work(new (std::nothrow) Bytef[length]);
  if (!work || function(work.get(), &length, reinterpret_cast<const Bytef*>(input.data()), input.size()) != Z_OK) {
    return std::nullopt;
  }
  if (length > output.size()) return std::nullopt;
  std::copy_n(work.get(), length, output.begin());
  return length;
}

template <class Function>
void Recode(Call& call, Message failure, Function function) {
  const BinBufSlot* source = CheckBinBufHandle(call.bds, call.Int(1));
  BinBufSlot* target = CheckBinBufHandle(call.bds, call.Int(2));
  if (!source || !target) return;
  const auto length = RunZlib(source->Data(), target->Whole(), function);
  if (!length) return call.Fail(failure);
  target->eod = static_cast<int>(*length);
  call.Return(*length);
}

void BinaryComp(Call& call) {
  Recode(call, Message::BinaryCompFailed, [&](auto... arguments) { return compress2(arguments..., call.Int(3)); });
}

void BinaryUncomp(Call& call) { Recode(call, Message::BinaryUncompFailed, uncompress); }

const BuiltinGroup kConversionBuiltins = {
    {Keyword::BinaryComp, BinaryComp},
    {Keyword::BinaryConvert, BinaryConvert},
    {Keyword::BinaryUncomp, BinaryUncomp},
    {Keyword::BinaryXlate, BinaryXlate},
};

}  // namespace

int UncompressBuffer(char* buffer, uint32_t compressedLength, uint32_t capacity) {
  if (!buffer || buffer[0] == 0 || compressedLength == 0 || capacity == 0 || capacity > INT_MAX) return -1;
  const auto length = RunZlib({buffer, compressedLength}, {buffer, capacity}, uncompress);
  if (!length) return -1;
  buffer[*length] = 0;
  return static_cast<int>(*length);
}
