// Reading and writing numbers, texts and ranges of bytes in binary buffers.
#include <cstring>
#include <functional>

#include "base/hex_text.h"
#include "base/utf16_bytes.h"
#include "builtins/data/binary_buffers.h"
#include "core/language/call.h"

namespace {

// ---- Numbers ----

// The place of a number, which from now on counts as data even if it is only read.
template <class Item>
char* ReachItem(BDS& bds, int handle, int offset, int newValue = 0) {
  BinBufSlot* buffer = CheckBinBufHandle(bds, handle);
  if (!buffer) return nullptr;
  if (offset < 0) return Fail(bds, Message::BinaryInvalidOffset);
  const int64_t end = offset + int64_t{sizeof(Item)};
  if (end > buffer->size) return Fail(bds, Message::BinaryPeekBeyondBuffer);
  buffer->RaiseEod(end);
  if constexpr (sizeof(Item) < sizeof(int)) {
    constexpr int kLimit = 1 << 8 * sizeof(Item);
    if (newValue < -kLimit || newValue >= kLimit) return Fail(bds, Message::BinaryPokeValueOutOfRange);
  }
  return buffer->bytes + offset;
}

template <class Item>
Item Load(const char* place) {
  Item item;
  std::memcpy(&item, place, sizeof item);
  return item;
}

template <class Item>
Item Exchange(char* place, auto value) {
  const Item previous = Load<Item>(place);
  const auto item = static_cast<Item>(value);
  std::memcpy(place, &item, sizeof item);
  return previous;
}

template <class Item>
void Peek(Call& call) {
  if (const char* place = ReachItem<Item>(call.bds, call.Int(1), call.Int(2))) call.Return(Load<Item>(place));
}

template <class Item>
void Poke(Call& call) {
  char* place = ReachItem<Item>(call.bds, call.Int(1), call.Int(2), call.Int(3));
  if (place) call.Return(Exchange<Item>(place, std::is_integral_v<Item> ? Item(call.Int(3)) : call.Float(3)));
}

// The result is not cut to the width of the item.
template <class Item>
void Increment(Call& call) {
  char* place = ReachItem<Item>(call.bds, call.Int(1), call.Int(2));
  if (!place) return;
  const auto next = Load<Item>(place) + 1;
  Exchange<Item>(place, next);
  call.Return(next);
}

// ---- Texts ----

void PokeBytes(Call& call, std::string_view bytes) {
  BinBufSlot* buffer = CheckBinBufHandle(call.bds, call.Int(1));
  const int offset = call.Int(2);
  if (!buffer) return;
  if (offset < 0 || offset + std::ssize(bytes) > buffer->size) return call.Fail(Message::BinaryPokeStrOverrun);
  buffer->Store(offset, bytes);
  call.Return(bytes.size());
}

void BinaryPokeStr(Call& call) { PokeBytes(call, call.Text<char>(3)); }

void BinaryPokeStrW(Call& call) { PokeBytes(call, Utf16ToBytes(call.Text<wchar_t>(3), call.Int(4) != 0)); }

std::optional<std::string_view> PeekBytes(const Call& call) {
  const BinBufSlot* buffer = CheckBinBufHandle(call.bds, call.Int(1));
  const int offset = call.Int(2);
  const int limit = call.Int(3);
  if (!buffer) return std::nullopt;
  const bool nothingAtEnd = offset == buffer->eod && limit == 0;
  if (offset < 0 || limit < 0 || (offset >= buffer->size && !nothingAtEnd)) {
    return Fail(call.bds, Message::BinaryPeekStrBeyondBuffer);
  }
  return buffer->Data().substr(std::min(offset, buffer->eod), limit);
}

void BinaryPeekStr(Call& call) {
  if (const auto bytes = PeekBytes(call)) call.Return(*bytes);
}

void BinaryPeekStrW(Call& call) {
  const auto bytes = PeekBytes(call);
  if (!bytes) return;
  if (call.Int(3) % 2 != 0) return call.Fail(Message::BinaryPeekStrWOddLimit);
  if (bytes->size() % 2 != 0) return call.Fail(Message::BinaryPeekStrWOddData);
  call.Return(BytesToUtf16(*bytes, call.Int(4) != 0));
}

void BinaryPeekHex(Call& call) {
  const BinBufSlot* buffer = CheckBinBufHandle(call.bds, call.Int(1));
  const int64_t offset = call.Int(2);
  const int count = call.Int(3);
  if (!buffer) return;
  if (offset < 0) return call.Fail(Message::BinaryInvalidOffset);
  if (offset >= buffer->eod) return call.Fail(Message::BinaryOffsetBeyondEod);
  if (count < 0) return call.Fail(Message::BinaryInvalidCount);
  if (offset + count > buffer->eod) return call.Fail(Message::BinaryCountBeyondEod);
  call.Return(BytesToHex(buffer->Data().substr(offset, count)));
}

void BinaryPokeHex(Call& call) {
  BinBufSlot* buffer = CheckBinBufHandle(call.bds, call.Int(1));
  const int offset = call.Int(2);
  if (!buffer) return;
  if (offset < 0) return call.Fail(Message::BinaryInvalidOffset);
  if (offset >= buffer->size) return call.Fail(Message::BinaryOffsetBeyondBuffer);

  std::string digits;
  bool pairSplit = false;
  for (const char c : call.Text<char>(3)) {
    if (c == ' ' || c == '\r' || c == '\n') {
      pairSplit |= digits.size() % 2 != 0;
    } else {
      digits += c;
    }
  }
  if (digits.size() % 2 != 0) return call.Fail(Message::BinaryPokeHexInvalidHexString);
  if (offset + std::ssize(digits) / 2 > buffer->size) return call.Fail(Message::BinaryPokeHexOverrun);
  const auto bytes = HexToBytes(digits);
  if (!bytes || pairSplit) return call.Fail(Message::BinaryPokeHexInvalidHexString);
  buffer->Store(offset, *bytes);
  call.Return(bytes->size());
}

// ---- Two ranges ----

struct RangePair {
  BinBufSlot& target;
  int64_t to;
  const BinBufSlot& source;
  int64_t from;
  int count;

  // The bound is the size or the end of the data.
  bool StartsBeyond(int BinBufSlot::* bound) const { return to >= target.*bound || from >= source.*bound; }
  bool EndsBeyond(int BinBufSlot::* bound) const { return to + count > target.*bound || from + count > source.*bound; }
};

std::optional<RangePair> ReadRanges(const Call& call, Message startBeyondBuffer) {
  BinBufSlot* target = CheckBinBufHandle(call.bds, call.Int(1));
  const BinBufSlot* source = CheckBinBufHandle(call.bds, call.Int(3));
  if (!target || !source) return std::nullopt;
  const RangePair ranges{*target, call.Int(2), *source, call.Int(4), call.Int(5)};
  if (ranges.to < 0 || ranges.from < 0) return Fail(call.bds, Message::BinaryInvalidOffset);
  if (ranges.count < 0) return Fail(call.bds, Message::BinaryInvalidCount);
  if (ranges.StartsBeyond(&BinBufSlot::size)) return Fail(call.bds, startBeyondBuffer);
  return ranges;
}

void BinaryCopy(Call& call) {
  const auto ranges = ReadRanges(call, Message::BinaryCopyOffsetBeyondBuffer);
  if (!ranges) return;
  const auto& [target, to, source, from, count] = *ranges;
  if (to + count > target.size) return call.Fail(Message::BinaryCopyDoesNotFit);
  if (from + count > source.size) return call.Fail(Message::BinaryCopyBeyondSource);
  // Forwards, byte by byte: scripts fill a buffer with a pattern by an overlapping copy.
  char* const out = target.bytes + to;
  const char* const in = source.bytes + from;
  for (int i = 0, end = count; i < end; ++i) out[i] = in[i];
  target.RaiseEod(to + count);
  call.Return(count);
}

void BinaryCompare(Call& call) {
  const auto ranges = ReadRanges(call, Message::BinaryOffsetBeyondBuffer);
  if (!ranges) return;
  if (ranges->EndsBeyond(&BinBufSlot::size)) return call.Fail(Message::BinaryCountBeyondBuffer);
  if (ranges->EndsBeyond(&BinBufSlot::eod)) return;
  const auto& [target, to, source, from, count] = *ranges;
  call.Return(target.Data().substr(to, count) == source.Data().substr(from, count));
}

template <class Operation>
void Combine(Call& call) {
  const auto ranges = ReadRanges(call, Message::BinaryOffsetBeyondBuffer);
  if (!ranges) return;
  if (ranges->StartsBeyond(&BinBufSlot::eod)) return call.Fail(Message::BinaryOffsetBeyondEod);
  if (ranges->EndsBeyond(&BinBufSlot::size)) return call.Fail(Message::BinaryCountBeyondBuffer);
  if (ranges->EndsBeyond(&BinBufSlot::eod)) return call.Fail(Message::BinaryCountBeyondEod);
  const char* in = ranges->source.bytes + ranges->from;
  for (char& byte : ranges->target.Whole().subspan(ranges->to, ranges->count)) byte = Operation()(byte, *in++);
  call.Return(1);
}

const BuiltinGroup kAccessBuiltins = {
    {Keyword::BinaryAnd, Combine<std::bit_and<char>>},
    {Keyword::BinaryCompare, BinaryCompare},
    {Keyword::BinaryCopy, BinaryCopy},
    {Keyword::BinaryIncr, Increment<uint8_t>},
    {Keyword::BinaryIncr2, Increment<uint16_t>},
    {Keyword::BinaryIncr4, Increment<uint32_t>},
    {Keyword::BinaryIncrFlt, Increment<double>},
    {Keyword::BinaryOr, Combine<std::bit_or<char>>},
    {Keyword::BinaryPeek, Peek<uint8_t>},
    {Keyword::BinaryPeek2, Peek<uint16_t>},
    {Keyword::BinaryPeek4, Peek<uint32_t>},
    {Keyword::BinaryPeekFlt, Peek<double>},
    {Keyword::BinaryPeekHex, BinaryPeekHex},
    {Keyword::BinaryPeekStr, BinaryPeekStr},
    {Keyword::BinaryPeekStrW, BinaryPeekStrW},
    {Keyword::BinaryPoke, Poke<uint8_t>},
    {Keyword::BinaryPoke2, Poke<uint16_t>},
    {Keyword::BinaryPoke4, Poke<uint32_t>},
    {Keyword::BinaryPokeFlt, Poke<double>},
    {Keyword::BinaryPokeHex, BinaryPokeHex},
    {Keyword::BinaryPokeStr, BinaryPokeStr},
    {Keyword::BinaryPokeStrW, BinaryPokeStrW},
    {Keyword::BinaryXor, Combine<std::bit_xor<char>>},
};

}  // namespace

std::optional<int> BinaryPoke(BDS& bds, int handle, int offset, int value) {
  char* place = ReachItem<uint8_t>(bds, handle, offset, value);
  if (!place) return std::nullopt;
  return Exchange<uint8_t>(place, value);
}
