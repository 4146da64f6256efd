// Walking a binary buffer from one tagged section to the next. The state of a walk is a text that the script holds, so
// nothing in it can be trusted.
#include <climits>

#include "base/number_text.h"
#include "builtins/data/binary_buffers.h"
#include "builtins/data/binary_search.h"
#include "core/language/call.h"

namespace {

// The fields of the state text, in hexadecimal. The two tags follow, each with a blank behind it.
constexpr size_t kFieldWidths[] = {8, 8, 8, 8, 4, 4, 8};
constexpr size_t kHeaderLength = 48;

struct BinaryTagState {
  enum Step : uint32_t { kFound = 'F', kInitialized = 'I', kReplaced = 'R' };

  uint32_t slot = 0;
  size_t offset = 0;  // of the start tag, or from where the next search starts
  uint32_t step = kInitialized;
  size_t between = 0;
  std::string_view startTag, endTag;

  int Handle() const { return kFirstBinBufHandle + slot; }
  size_t SectionLength() const { return startTag.size() + between + endTag.size(); }
  size_t SectionEnd() const { return offset + SectionLength(); }
  size_t TextLength() const { return kHeaderLength + startTag.size() + 1 + endTag.size() + 1; }

  std::string Text() const {
    const auto field = [](size_t number) { return static_cast<unsigned>(number); };
    return Format("%08X%08X%08X%08X%04X%04X%08X", field(TextLength()), slot, field(offset), step,
                  field(startTag.size()), field(endTag.size()), field(between))
        .append(startTag)
        .append(" ")
        .append(endTag)
        .append(" ");
  }
};

std::optional<BinaryTagState> ParseTagState(std::string_view text) {
  if (text.size() < kHeaderLength) return std::nullopt;
  std::array<uint32_t, std::size(kFieldWidths)> fields;
  for (size_t i = 0, at = 0; i < fields.size(); at += kFieldWidths[i++]) {
    const auto field = BaseTextToInt(text.substr(at, kFieldWidths[i]), 16);
    if (!field || *field > INT_MAX) return std::nullopt;
    fields[i] = *field;
  }
  const auto [length, slot, offset, step, startLength, endLength, between] = fields;
  const bool knownStep =
      step == BinaryTagState::kFound || step == BinaryTagState::kInitialized || step == BinaryTagState::kReplaced;
  if (!knownStep || slot >= kMaxBinBufs || startLength == 0 || endLength == 0) return std::nullopt;
  if (length != text.size() || length != kHeaderLength + startLength + 1 + endLength + 1) return std::nullopt;
  return BinaryTagState{slot,
                        offset,
                        step,
                        between,
                        text.substr(kHeaderLength, startLength),
                        text.substr(kHeaderLength + startLength + 1, endLength)};
}

std::optional<BinaryTagState> ReadState(const Call& call) {
  if (const auto state = ParseTagState(call.Text<char>(1))) return state;
  return Fail(call.bds, Message::BinaryTagInvalidState);
}

// The buffer, as long as its data still holds the whole section.
BinBufSlot* BufferOfSection(BDS& bds, const BinaryTagState& state) {
  BinBufSlot* buffer = CheckBinBufHandle(bds, state.Handle());
  if (buffer && state.SectionEnd() > buffer->Data().size()) return Fail(bds, Message::BinaryTagInvalidState);
  return buffer;
}

void BinaryTagInit(Call& call) {
  if (!CheckBinBufHandle(call.bds, call.Int(1))) return;
  const BinaryTagState state{.slot = static_cast<uint32_t>(call.Int(1) - kFirstBinBufHandle),
                             .startTag = call.Text<char>(2),
                             .endTag = call.Text<char>(3)};
  if (state.startTag.empty() || state.endTag.empty()) return call.Fail(Message::BinaryTagInitBlankTag);
  call.Return(state.Text());
}

void BinaryTagFind(Call& call) {
  auto state = ReadState(call);
  const BinBufSlot* buffer = state ? CheckBinBufHandle(call.bds, state->Handle()) : nullptr;
  if (!buffer) return;
  const std::string_view data = buffer->Data();
  const size_t from = state->step == BinaryTagState::kFound ? state->SectionEnd() : state->offset;
  const size_t start = FindBytes(data, state->startTag, from, Case::Ignore);
  if (start == data.npos) return call.Return("");
  const size_t inside = start + state->startTag.size();
  const size_t end = FindBytes(data, state->endTag, inside, Case::Ignore);
  if (end == data.npos) return call.Return("");
  state->offset = start;
  state->between = end - inside;
  state->step = BinaryTagState::kFound;
  call.Return(state->Text());
}

// A tab or line break becomes a blank, unless there is one beside it already.
std::string FoldLineBreaks(std::string_view text) {
  std::string folded;
  for (size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '\t' && text[at] != '\r' && text[at] != '\n') {
      folded += text[at];
    } else if (!folded.ends_with(' ') && !text.substr(at + 1).starts_with(' ')) {
      folded += ' ';
    }
  }
  return folded;
}

void BinaryTagExtr(Call& call) {
  const auto state = ReadState(call);
  const BinBufSlot* buffer = state ? BufferOfSection(call.bds, *state) : nullptr;
  if (!buffer) return;
  const std::string_view inside = buffer->Data().substr(state->offset + state->startTag.size(), state->between);
  call.Int(2) & 1 ? call.Return(FoldLineBreaks(inside)) : call.Return(inside);
}

// A section whose replacement does not fit is passed over.
void BinaryTagRepl(Call& call) {
  auto state = ReadState(call);
  BinBufSlot* buffer = state ? BufferOfSection(call.bds, *state) : nullptr;
  if (!buffer) return;
  if (state->step != BinaryTagState::kFound) return call.Fail(Message::BinaryTagInvalidState);

  const auto text = call.Text<char>(2);
  const std::string_view tail = buffer->Data().substr(state->SectionEnd());
  if (state->offset + text.size() + tail.size() > buffer->Whole().size()) {
    state->offset = state->SectionEnd();
  } else {
    buffer->eod = 0;
    buffer->Store(state->offset + text.size(), tail);
    buffer->Store(state->offset, text);
    state->offset += text.size();
  }
  state->between = 0;
  state->step = BinaryTagState::kReplaced;
  call.Return(state->Text());
}

void ReturnByMode(Call& call, size_t withoutTags, size_t withTags) {
  const int mode = call.Int(2);
  if (mode != 0 && mode != 1) return call.Fail(Message::BinaryTagInvalidMode);
  call.Return(mode == 0 ? withoutTags : withTags);
}

void BinaryTagIndex(Call& call) {
  if (const auto state = ReadState(call)) ReturnByMode(call, state->offset + state->startTag.size(), state->offset);
}

void BinaryTagLen(Call& call) {
  if (const auto state = ReadState(call)) ReturnByMode(call, state->between, state->SectionLength());
}

const BuiltinGroup kTagBuiltins = {
    {Keyword::BinaryTagExtr, BinaryTagExtr},   {Keyword::BinaryTagFind, BinaryTagFind},
    {Keyword::BinaryTagIndex, BinaryTagIndex}, {Keyword::BinaryTagInit, BinaryTagInit},
    {Keyword::BinaryTagLen, BinaryTagLen},     {Keyword::BinaryTagRepl, BinaryTagRepl},
};

}  // namespace
