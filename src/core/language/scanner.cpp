#include "core/language/scanner.h"

#include "base/number_text.h"
#include "core/diagnostics/observers.h"
#include "core/values/foreign_values.h"
#include "core/values/pointers.h"
#include "core/values/variables.h"

namespace {

class Scanner {
 public:
  Scanner(BDS& bds, std::string_view text, size_t maxNameLength)
      : bds_(bds), text_(text), maxNameLength_(maxNameLength) {}

  // Fills the result and returns the token's length, or how far it got.
  size_t Scan() {
    if (text_.empty() || text_[0] == ';') return 0;
    if (IsDigit(text_[0]) || text_[0] == '.') return Number();
    if (WatchesLookups(bds_)) ObserveLookup(bds_, text_);
    if (IsNameCharacter(text_[0]) && (IsLetter(text_[0]) || !IsLetterOrDigit(text_[0]))) return Word();
    if (const auto match = bds_.names.Match(text_, false)) return KeywordToken(*match);
    return IsQuote(text_[0]) ? String() : Error(Message::UnrecognizableItem, 0);
  }

  ScannedToken result;

 private:
  char At(size_t index) const { return index < text_.size() ? text_[index] : '\0'; }

  size_t Error(Message error, size_t at) {
    result.error = error;
    return at;
  }

  size_t Number() {
    bool hasDot = false;
    bool hasExponent = false;
    size_t at = 0;
    for (;; ++at) {
      if (At(at) == '.') {
        if (hasDot) return Error(Message::TooManyDots, at);
        if (!IsDigit(At(at + 1)) && at == 0) return Error(Message::UnrecognizableItem, at);
        hasDot = true;
      } else if (At(at) == 'e' || At(at) == 'E') {
        const size_t signLength = At(at + 1) == '+' || At(at + 1) == '-';
        if (!IsDigit(At(at + 1 + signLength))) return Error(Message::UnrecognizableItem, at);
        if (hasExponent) return Error(Message::TooManyExponents, at);
        hasExponent = true;
        at += signLength;
      } else if (!IsDigit(At(at))) {
        break;
      }
    }

    const std::string_view digits = text_.substr(0, at);
    if (!hasDot && !hasExponent) {
      result.token.type = TokenClass::Integer;
      result.token.integer = TextToInt(digits);
      return at;
    }
    const auto number = TextToFloat(digits);
    if (!number) return Error(Message::UnrecognizableItem, 0);
    result.token.type = TokenClass::Float;
    result.token.real = *number;
    return at;
  }

  // A string without its closing quote ends with the line.
  size_t String() {
    result.token.type = TokenClass::String;
    const std::string_view quote = text_.substr(0, 1);
    size_t closing = FindFirstOf(text_, quote, 1);
    while (closing != text_.npos && At(closing + 1) == quote[0]) closing = FindFirstOf(text_, quote, closing + 2);
    return closing == text_.npos ? text_.size() : closing + 1;
  }

  size_t Word() {
    if (IsMemberCall()) return MemberChainToken();
    if (const auto match = bds_.names.Match(text_, true)) return KeywordToken(*match);

    size_t length = 0;
    while (IsNameCharacter(At(length)) || At(length) == '.') length += CharLength(text_, length);
    if (length > maxNameLength_) return Error(Message::NameTooLong, maxNameLength_);
    result.token.type = TokenClass::Name;
    result.token.name = StoredName(bds_, text_.substr(0, length));
    return length;
  }

  size_t ChainLength(bool withDots) const {
    size_t length = At(0) == '@';
    while (IsLetterOrDigit(At(length)) || At(length) == '_' || (withDots && At(length) == '.')) ++length;
    return length;
  }

  // "name." or, for an array, "name[subscripts].".
  bool IsMemberCall() {
    const size_t length = ChainLength(false);
    if (length > ORN_MAX_NAME_LENGTH) return false;
    if (At(length) != '[') return At(length) == '.';
    const auto rest = TextAfterSubscripts(text_.substr(length));
    if (!rest || !rest->starts_with('.')) return false;

    result.stable = false;
    const VariableRecord* variable = FindVariable(bds_, text_.substr(0, length));
    return variable && (Is(variable->cell, ORN_ARRAY) || Foreign().isArray(variable->cell) ||
                        IsArrayPointer(bds_, TextOf<char>(bds_, variable->cell)));
  }

  size_t MemberChainToken() {
    const size_t objectLength = ChainLength(false);
    const size_t length = KeywordToken({Id(Keyword::OleObject), ChainLength(true)});
    result.token.chain = {.object = StoredName(bds_, text_.substr(0, objectLength)),
                          .members = static_cast<uint16_t>(std::min(objectLength + 1, length)),
                          .viaPointer = false};
    return length;
  }

  size_t KeywordToken(NameMatch match) {
    const int kind = bds_.names.Kind(match.id);
    result.token.type = TokenClass::Keyword;
    result.token.id = static_cast<Keyword>(match.id);
    result.token.kind = kind & ORN_KIND_DISABLED ? Token::kDisabledKind : static_cast<uint8_t>(kind);
    return match.length;
  }

  BDS& bds_;
  std::string_view text_;
  size_t maxNameLength_;
};

}  // namespace

ScannedToken ScanToken(BDS& bds, std::string_view line, size_t from, size_t maxNameLength) {
  const std::string_view text = TrimLeft(line.substr(from));
  Scanner scanner(bds, text, maxNameLength);
  const size_t length = scanner.Scan();
  scanner.result.token.start = static_cast<uint16_t>(line.size() - text.size());
  scanner.result.token.end = static_cast<uint16_t>(scanner.result.token.start + length);
  return scanner.result;
}

size_t WordLength(std::string_view text) {
  size_t length = 0;
  while (length < text.size() && (IsNameCharacter(text[length]) || IsLeadByte(text[length]))) {
    length += CharLength(text, length);
  }
  return length;
}

std::optional<std::string_view> TextAfterSubscripts(std::string_view text) {
  text = TrimLeft(text);
  if (!text.starts_with('[')) return std::nullopt;
  int depth = 0;
  char quote = 0;
  for (size_t at = 0; at < text.size(); at += CharLength(text, at)) {
    const char c = text[at];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (IsQuote(c)) {
      quote = c;
    } else if (c == '[') {
      ++depth;
    } else if (c == ']' && --depth == 0) {
      return text.substr(at + 1);
    }
  }
  return std::nullopt;
}
