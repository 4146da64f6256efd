#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/owners.h"
#include "core/language/token.h"

constexpr size_t kMaxLineLength = 2048;

// Builds the per-process table with which script text is scrambled.
void BuildScrambleTable();
void ScrambleScriptBlock(std::span<char> bytes);

enum class LineKind : uint8_t { Empty, Statement, DefineFunction, DefineSubroutine, EndFunction, EndSubroutine };

// What is known about a line that has been read once: positions and numbers, but none of its text.
struct ScriptLine {
  static constexpr uint16_t kNoJump = UINT16_MAX;

  uint32_t readAt = 0;  // where reading began
  uint32_t start = 0;   // of its first character that is not blank
  uint32_t next = 0;    // where the next line is read
  uint16_t length = 0;
  LineKind kind = LineKind::Empty;
  bool cut = false;       // it is longer than a line may be
  bool verbatim = false;  // it runs as it stands, with nothing to substitute

  // A GoTo or GoSub at this position in the line has found its label.
  uint16_t jumpAt = kNoJump;
  bool jumpIsGoSub = false;
  uint32_t jumpTarget = 0;

  TokenCache tokens;
  ScriptLine* follower = nullptr;  // the line that was read after this one last time
};

// Where a line came from, by the markers that intake leaves in the text.
struct LineOrigin {
  int line = 0;  // 0 when it cannot be told
  int lineInFunction = 0;
  int includeIndex = -1;  // 1 for plain text, 0 for decoded text, -1 without markers
  std::string file;
  std::string text;
};

// A script, a called file or a function's body. It stays scrambled in a memory block whose handle the host can see.
class ScriptText {
 public:
  // Scrambles `text`, which ends at its first zero byte, into the host's block or, without one, into its own.
  explicit ScriptText(std::string_view text, HGLOBAL hostBlock = nullptr);
  // A copy of a part of another text.
  ScriptText(const ScriptText& whole, uint32_t start, uint32_t end);

  HGLOBAL Handle() const { return handle_; }
  uint32_t Length() const { return length_; }
  // The offset of this text in the one it was copied from.
  uint32_t Base() const { return base_; }

  // The line that is read from an offset; null at the end of the text. Lines never move.
  ScriptLine* LineAt(uint32_t offset);
  ScriptLine* LineAfter(ScriptLine& line, uint32_t offset) {
    if (!line.follower || line.follower->readAt != offset) line.follower = LineAt(offset);
    return line.follower;
  }

  // Unscrambles a line, with a terminator, into a buffer of more than kMaxLineLength bytes.
  void ReadScriptLine(const ScriptLine& line, char* buffer) const;

  // The offset of the first line outside definitions that carries the label.
  std::optional<uint32_t> FindLabel(std::string_view label);

  // Remembers the target of the GoTo or GoSub at a position in the line. Its keyword is respelt in lower case, which
  // is how listings and traces show a resolved jump.
  void ResolveJump(ScriptLine& line, uint16_t position, bool isGoSub, uint32_t target);

  // `file` stands in while no marker has named one.
  LineOrigin GetScriptLineText(uint32_t offset, std::string_view file, bool isBody) const;

 private:
  char At(uint32_t offset) const;
  void Put(uint32_t offset, char c);
  void UseBlock(HGLOBAL hostBlock);
  std::optional<ScriptLine> Measure(uint32_t offset) const;
  std::string Slice(uint32_t start, uint32_t end) const;
  void IndexLabels();

  uint32_t length_;
  uint32_t base_ = 0;
  UniqueGlobal ownBlock_;
  HGLOBAL handle_ = nullptr;
  std::optional<LockedBlock<uint8_t>> bytes_;
  std::unordered_map<uint32_t, ScriptLine> lines_;
  std::optional<std::unordered_map<std::string, uint32_t>> labels_;
};

// The length of the label, with its colon, at the start of a line; 0 when there is none.
size_t LabelLength(std::string_view line);

// The word that a line of one of the four directive kinds begins with.
std::string_view DirectiveWord(LineKind kind);
