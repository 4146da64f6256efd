// Reading the current line token by token. The current token is bds.cursor.token.
#pragma once

#include <optional>
#include <string_view>

#include "core/bds.h"

// Makes a line the current one. The cache, if any, must belong to exactly this text.
inline void StartLine(BDS& bds, CText<char> line, TokenCache* cache) {
  if (cache && cache->generation != bds.names.Generation()) {
    cache->entries.clear();
    cache->generation = bds.names.Generation();
  }
  bds.cursor = {.line = line, .cache = cache};
}

// Reads the next token; a name that is seen for the first time becomes an uninitialised variable. False, with the
// error word set and End as the token, when there is no valid one.
bool NextToken(BDS& bds);

// The same, but no variable is made for a name.
bool NextTokenUndeclared(BDS& bds, size_t maxNameLength = ORN_MAX_NAME_LENGTH);

// Steps back so that the current token is read again.
inline void PutBack(BDS& bds) { bds.cursor.prog = bds.cursor.token.start; }

// Reads a bare word, such as a label, as a String token. It is empty at the end of the line.
std::optional<std::string_view> NextWord(BDS& bds);

// The current token as it is written; a string with its quotes.
inline std::string_view TokenText(const BDS& bds) {
  const Token& token = bds.cursor.token;
  return bds.cursor.line.substr(token.start, token.end - token.start);
}

// What has not been read yet, without leading blanks.
inline std::string_view RestOfLine(const BDS& bds) { return TrimLeft(bds.cursor.line.substr(bds.cursor.prog)); }

// Whether nothing but blanks and a comment is left to read.
inline bool AtLineEnd(const BDS& bds) {
  const std::string_view rest = RestOfLine(bds);
  return rest.empty() || rest.front() == ';';
}

inline void SkipBlanks(BDS& bds) {
  while (IsBlank(bds.cursor.line.c_str()[bds.cursor.prog])) ++bds.cursor.prog;
}

// Passes over a "*" that comes next, and tells whether there was one.
inline bool SkipPointerPrefix(BDS& bds) {
  SkipBlanks(bds);
  const bool found = bds.cursor.line.c_str()[bds.cursor.prog] == '*';
  bds.cursor.prog += found;
  return found;
}

// Whether a "&" after this token takes an address.
inline bool MakesAmpersandUnary(const Token& previous) {
  return previous.type == TokenClass::Keyword && previous.kind != ORN_KIND_CONSTANT &&
         !previous.Is(Keyword::RightParen) && !previous.Is(Keyword::RightBracket);
}

// Reads the token after a unary "&": a name that is new there starts as the integer -1, so that it can be pointed to.
bool NextTokenAfterAddressOf(BDS& bds);
