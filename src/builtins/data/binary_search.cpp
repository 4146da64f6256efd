// Finding, counting and replacing in binary buffers.
#include "builtins/data/binary_search.h"

#include "base/hex_text.h"
#include "builtins/data/binary_buffers.h"
#include "core/language/call.h"

namespace {

constexpr size_t kNone = std::string_view::npos;

Case RuleOf(int exactCase) { return exactCase ? Case::Exact : Case::Ignore; }

bool MatchesNoCase(std::string_view data, size_t at, std::string_view pattern) {
  return std::ranges::equal(data.substr(at, pattern.size()), pattern,
                            [](char a, char b) { return UpperCase(a) == UpperCase(b); });
}

size_t FindLastBytes(std::string_view data, std::string_view pattern, Case rule) {
  if (rule == Case::Exact) return data.rfind(pattern);
  for (size_t end = data.size(); end >= pattern.size(); --end) {
    if (MatchesNoCase(data, end - pattern.size(), pattern)) return end - pattern.size();
  }
  return kNone;
}

// The buffer of argument 1, when it holds the offset of argument 2.
const BinBufSlot* BufferToSearch(const Call& call) {
  const BinBufSlot* buffer = CheckBinBufHandle(call.bds, call.Int(1));
  if (!buffer) return nullptr;
  if (call.Int(2) < 0) return Fail(call.bds, Message::BinaryInvalidOffset);
  if (call.Int(2) >= buffer->size) return Fail(call.bds, Message::BinaryIndexBeyondBuffer);
  return buffer;
}

// Backwards, a match may end at the offset, even beyond the data, but an offset below the pattern's length finds
// nothing, not even a match at 0 that ends there. The empty pattern finds a byte that is not zero.
void ReturnMatch(Call& call, const BinBufSlot& buffer, std::string_view pattern, Case rule, int notFound) {
  const size_t offset = call.Int(2);
  size_t found = kNone;
  if (call.Int(4) == 0) {
    found = pattern.empty() ? buffer.Data().find_first_not_of('\0', offset)
                            : FindBytes(buffer.Data(), pattern, offset, rule);
  } else if (offset >= pattern.size()) {
    const std::string_view before(buffer.bytes, offset + 1);
    found = pattern.empty() ? before.find_last_not_of('\0') : FindLastBytes(before, pattern, rule);
  }
  call.Return(found == kNone ? notFound : static_cast<int>(found));
}

template <Case Rule>
void BinaryIndex(Call& call) {
  if (const BinBufSlot* buffer = BufferToSearch(call)) ReturnMatch(call, *buffer, call.Text<char>(3), Rule, 0);
}

void BinaryIndexEx(Call& call) {
  const BinBufSlot* buffer = BufferToSearch(call);
  if (buffer) ReturnMatch(call, *buffer, call.Text<char>(3), RuleOf(call.Int(5)), -1);
}

std::optional<std::string> PatternOfItem(BDS& bds, const Value& item) {
  if (Is(item, ORN_STRING)) {
    if (auto bytes = HexToBytes(item.Text<char>())) return bytes;
    return Fail(bds, Message::BinaryIndexBinInvalidHex);
  }
  if (!Is(item, ORN_BINBUF)) return Fail(bds, Message::BinaryIndexBinInvalidItem);
  const BinBufSlot* buffer = CheckBinBufHandle(bds, item.integer);
  return buffer ? std::optional<std::string>(buffer->Data()) : std::nullopt;
}

void BinaryIndexBin(Call& call) {
  const BinBufSlot* buffer = BufferToSearch(call);
  const auto pattern = buffer ? PatternOfItem(call.bds, call.Arg(3)) : std::nullopt;
  if (!pattern) return;
  pattern->empty() ? call.Return(call.Int(2)) : ReturnMatch(call, *buffer, *pattern, RuleOf(call.Int(5)), -1);
}

// A match must start in the range, and may end behind it.
void BinaryStrCnt(Call& call) {
  const int first = std::min(call.Int(2), call.Int(3));
  const int last = std::max(call.Int(2), call.Int(3));
  const auto wanted = call.Text<char>(4);
  if (first < 0) return call.Fail(Message::BinaryIndexBeyondBuffer);
  const BinBufSlot* buffer = CheckBinBufHandle(call.bds, call.Int(1));
  if (!buffer) return;
  if (last >= buffer->size) return call.Fail(Message::BinaryIndexBeyondBuffer);
  if (last >= buffer->eod) return call.Fail(Message::BinaryOffsetBeyondEod);
  if (wanted.empty()) return;

  const std::string_view data = buffer->Data().substr(0, last + wanted.size());
  int count = 0;
  for (size_t at = first; (at = data.find(wanted, at)) != kNone; at += wanted.size()) ++count;
  call.Return(count);
}

// The empty search text stands for a zero byte.
void BinaryReplace(Call& call) {
  BinBufSlot* buffer = CheckBinBufHandle(call.bds, call.Int(1));
  if (!buffer) return;
  const std::string_view wanted(call.Text<char>(2).c_str(), std::max<size_t>(call.Text<char>(2).size(), 1));
  const auto replacement = call.Text<char>(3);
  const Case rule = RuleOf(call.Int(4));

  const std::string_view data = buffer->Data();
  std::string result;
  size_t copied = 0;
  int count = 0;
  for (size_t at; (at = FindBytes(data, wanted, copied, rule)) != kNone; ++count) {
    result.append(data, copied, at - copied).append(replacement);
    copied = at + wanted.size();
    if (result.size() + data.size() - copied > buffer->Whole().size()) return call.Fail(Message::BinaryReplaceOverrun);
  }
  if (count > 0) buffer->SetData(result.append(data, copied));
  std::ranges::fill(buffer->Whole().subspan(buffer->eod), 0);
  call.Return(count);
}

const BuiltinGroup kSearchBuiltins = {
    {Keyword::BinaryIndex, BinaryIndex<Case::Exact>}, {Keyword::BinaryIndexBin, BinaryIndexBin},
    {Keyword::BinaryIndexEx, BinaryIndexEx},          {Keyword::BinaryIndexNc, BinaryIndex<Case::Ignore>},
    {Keyword::BinaryReplace, BinaryReplace},          {Keyword::BinaryStrCnt, BinaryStrCnt},
};

}  // namespace

size_t FindBytes(std::string_view data, std::string_view pattern, size_t from, Case rule) {
  if (rule == Case::Exact) return data.find(pattern, from);
  for (size_t at = from; at + pattern.size() <= data.size(); ++at) {
    if (MatchesNoCase(data, at, pattern)) return at;
  }
  return kNone;
}
