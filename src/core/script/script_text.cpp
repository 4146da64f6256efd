#include "core/script/script_text.h"

#include <array>
#include <climits>
#include <new>
#include <numeric>

#include "base/random.h"
#include "base/text.h"
#include "core/script/line_markers.h"

namespace {

constexpr char kCtrlZ = 26;

struct {
  std::array<uint8_t, 256> forward, inverse;
} scrambleTable;

uint8_t Scrambled(char c, uint32_t position) { return scrambleTable.forward[static_cast<uint8_t>(c + position)]; }
char Unscrambled(uint8_t byte, uint32_t position) { return static_cast<char>(scrambleTable.inverse[byte] - position); }

LineKind KindOf(std::string_view line, bool cut) {
  if (line.empty() || line.front() == ';') return LineKind::Empty;
  if (line.front() != '#' || cut) return LineKind::Statement;
  for (const LineKind kind :
       {LineKind::DefineFunction, LineKind::DefineSubroutine, LineKind::EndFunction, LineKind::EndSubroutine}) {
    if (StartsWithNoCase(line, DirectiveWord(kind))) return kind;
  }
  return LineKind::Statement;
}

// Makes a moveable block at least so large. A fixed block would change its handle.
bool Enlarge(HGLOBAL block, size_t bytes) {
  if (GlobalSize(block) >= bytes) return true;
  const bool moveable = LockedBlock<void>(block).Get() != block;
  return moveable && GlobalReAlloc(block, bytes, GMEM_MOVEABLE);
}

uint32_t CheckedLength(std::string_view text) {
  const size_t length = UpToTerminator(text).size();
  if (length > INT_MAX) throw std::bad_alloc();
  return static_cast<uint32_t>(length);
}

}  // namespace

void BuildScrambleTable() {
  auto& forward = scrambleTable.forward;
  auto& inverse = scrambleTable.inverse;
  std::iota(forward.begin(), forward.end(), 0);
  for (size_t i = forward.size(); i > 1; --i) std::swap(forward[i - 1], forward[NextRandom() % i]);
  for (size_t i = 0; i < forward.size(); ++i) inverse[forward[i]] = static_cast<uint8_t>(i);
}

void ScrambleScriptBlock(std::span<char> bytes) {
  for (uint32_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(Scrambled(bytes[i], i));
}

size_t LabelLength(std::string_view line) {
  return line.starts_with(':') ? std::min(line.find_first_of(" \t;"), line.size()) : 0;
}

std::string_view DirectiveWord(LineKind kind) {
  constexpr std::string_view kWords[] = {"#DefineFunction", "#DefineSubroutine", "#EndFunction", "#EndSubroutine"};
  return kWords[static_cast<int>(kind) - static_cast<int>(LineKind::DefineFunction)];
}

ScriptText::ScriptText(std::string_view text, HGLOBAL hostBlock) : length_(CheckedLength(text)) {
  UseBlock(hostBlock);
  for (uint32_t i = 0; i < length_; ++i) Put(i, text[i]);
}

ScriptText::ScriptText(const ScriptText& whole, uint32_t start, uint32_t end)
    : length_(end - start), base_(whole.base_ + start) {
  UseBlock(nullptr);
  std::copy_n(whole.bytes_->Get() + start, length_, bytes_->Get());
}

void ScriptText::UseBlock(HGLOBAL block) {
  if (!block || !Enlarge(block, length_ + 1)) ownBlock_.Reset(block = GlobalAlloc(GMEM_MOVEABLE, length_ + 1));
  handle_ = block;
  if (!bytes_.emplace(handle_)) throw std::bad_alloc();
  Put(length_, '\0');
}

char ScriptText::At(uint32_t offset) const { return Unscrambled(bytes_->Get()[offset], base_ + offset); }
void ScriptText::Put(uint32_t offset, char c) { bytes_->Get()[offset] = Scrambled(c, base_ + offset); }

std::string ScriptText::Slice(uint32_t start, uint32_t end) const {
  std::string text(end - start, '\0');
  for (uint32_t i = start; i < end; ++i) text[i - start] = At(i);
  return text;
}

std::optional<ScriptLine> ScriptText::Measure(uint32_t offset) const {
  ScriptLine line{.readAt = offset, .start = offset};
  while (line.start < length_ && IsBlank(At(line.start))) ++line.start;
  uint32_t end = line.start;
  while (end < length_ && At(end) != '\n' && At(end) != kCtrlZ) ++end;
  line.next = std::min(end + 1, length_);
  if (end == line.start && line.next >= length_) return std::nullopt;

  // The blank that a CR has become does not count against the limit.
  const bool endsInCrLf = end - line.start == kMaxLineLength + 1 && At(end - 1) == ' ' && At(end) == '\n';
  line.cut = end - line.start > kMaxLineLength && !endsInCrLf;
  line.length = static_cast<uint16_t>(std::min<size_t>(end - line.start, kMaxLineLength));

  const std::string text = Slice(line.start, line.start + line.length);
  line.kind = KindOf(text, line.cut);
  line.verbatim = text.find('%') == text.npos && !text.starts_with('#');
  return line;
}

ScriptLine* ScriptText::LineAt(uint32_t offset) {
  if (const auto known = lines_.find(offset); known != lines_.end()) return &known->second;
  auto line = Measure(offset);
  return line ? &lines_.emplace(offset, std::move(*line)).first->second : nullptr;
}

void ScriptText::ReadScriptLine(const ScriptLine& line, char* buffer) const {
  const uint8_t* bytes = bytes_->Get() + line.start;
  const uint32_t position = base_ + line.start;
  const uint32_t length = line.length;
  for (uint32_t i = 0; i < length; ++i) buffer[i] = Unscrambled(bytes[i], position + i);
  buffer[length] = '\0';
}

void ScriptText::IndexLabels() {
  std::unordered_map<std::string, uint32_t> labels;
  bool inDefinition = false;
  for (auto line = Measure(0); line; line = Measure(line->next)) {
    if (line->kind >= LineKind::DefineFunction) inDefinition = line->kind <= LineKind::DefineSubroutine;
    if (inDefinition || At(line->start) != ':') continue;
    const std::string text = Slice(line->start, line->start + line->length);
    labels.emplace(ToUpper(text.substr(1, LabelLength(text) - 1)), line->start);
  }
  labels_ = std::move(labels);
}

std::optional<uint32_t> ScriptText::FindLabel(std::string_view label) {
  if (!labels_) IndexLabels();
  const auto found = labels_->find(ToUpper(label));
  if (found == labels_->end()) return std::nullopt;
  return found->second;
}

void ScriptText::ResolveJump(ScriptLine& line, uint16_t position, bool isGoSub, uint32_t target) {
  line.jumpAt = position;
  line.jumpIsGoSub = isGoSub;
  line.jumpTarget = target;
  uint32_t offset = line.start + position;
  for (const char c : std::string_view(isGoSub ? "gosub" : "goto ")) Put(offset++, c);
}

LineOrigin ScriptText::GetScriptLineText(uint32_t offset, std::string_view file, bool isBody) const {
  const auto headerSize = static_cast<uint32_t>(kDecodedHeaderStart.size());
  const bool hasHeader = length_ >= headerSize && Slice(0, headerSize) == kDecodedHeaderStart;
  LineOrigin origin{.line = hasHeader ? 0 : 1, .file = std::string(file)};
  std::optional<int> firstLine;
  bool counted = offset <= length_;
  for (uint32_t start = 0, at = 0; counted && at < offset; ++at) {
    counted = At(at) != kCtrlZ;
    if (At(at) != '\n') continue;
    ++origin.line;
    const bool looksMarked = At(start) == ';' && At(start + 1) == kMarkerSign;
    if (const auto marker = looksMarked ? ParseLineMarker(Slice(start, at)) : std::nullopt) {
      origin = {.line = marker->line, .includeIndex = marker->textKind, .file = marker->file};
      if (!firstLine) firstLine = marker->line;
    }
    start = at + 1;
  }

  if (!counted) origin.line = 0;
  if (counted && isBody && firstLine) origin.lineInFunction = origin.line - *firstLine + 1;
  for (uint32_t at = offset; at < length_ && At(at) != '\n'; ++at) origin.text += At(at);
  return origin;
}
