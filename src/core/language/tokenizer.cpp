#include "core/language/tokenizer.h"

#include "core/language/scanner.h"

namespace {

bool Accept(BDS& bds, const ScannedToken& scanned) {
  bds.cursor.token = scanned.token;
  bds.cursor.prog = scanned.token.end;
  return scanned.error == Message::None || Fail(bds, scanned.error);
}

[[gnu::noinline]] bool ReadUnexpected(BDS& bds) {
  Cursor& cursor = bds.cursor;
  if (!cursor.cache) return Accept(bds, ScanToken(bds, cursor.line, cursor.prog));

  auto& entries = cursor.cache->entries;
  const auto known = std::ranges::find(entries, cursor.prog, &TokenCache::Entry::from);
  cursor.nextEntry = static_cast<uint16_t>(known - entries.begin() + 1);
  if (known != entries.end()) return Accept(bds, {known->token});

  const ScannedToken scanned = ScanToken(bds, cursor.line, cursor.prog);
  if (scanned.stable && scanned.error == Message::None) entries.push_back({scanned.token, cursor.prog});
  return Accept(bds, scanned);
}

inline bool Read(BDS& bds) {
  Cursor& cursor = bds.cursor;
  if (cursor.cache && cursor.nextEntry < cursor.cache->entries.size()) {
    const TokenCache::Entry& entry = cursor.cache->entries[cursor.nextEntry];
    if (entry.from == cursor.prog) {
      ++cursor.nextEntry;
      cursor.token = entry.token;
      cursor.prog = entry.token.end;
      return true;
    }
  }
  return ReadUnexpected(bds);
}

}  // namespace

bool NextToken(BDS& bds) {
  if (!Read(bds)) return false;
  Token& token = bds.cursor.token;
  if (!token.IsName() || bds.Variables().Declare(bds, token.name)) return true;
  token.type = TokenClass::End;
  return false;
}

bool NextTokenUndeclared(BDS& bds, size_t maxNameLength) {
  if (maxNameLength == ORN_MAX_NAME_LENGTH) return Read(bds);
  return Accept(bds, ScanToken(bds, bds.cursor.line, bds.cursor.prog, maxNameLength));
}

bool NextTokenAfterAddressOf(BDS& bds) {
  if (!Read(bds)) return false;
  const Token& token = bds.cursor.token;
  if (!token.IsName() || bds.Variables().Find(token.name)) return true;
  VariableRecord* variable = bds.Variables().Declare(bds, token.name);
  if (variable) variable->cell.flags = ORN_INT;
  return variable;
}

std::optional<std::string_view> NextWord(BDS& bds) {
  SkipBlanks(bds);
  Cursor& cursor = bds.cursor;
  cursor.token = {.start = cursor.prog, .end = cursor.prog};
  if (AtLineEnd(bds)) return std::string_view();

  const size_t length = WordLength(RestOfLine(bds));
  if (length == 0) return Fail(bds, Message::UnrecognizableItem);
  cursor.token.type = TokenClass::String;
  cursor.token.end = cursor.prog += length;
  return TokenText(bds);
}
