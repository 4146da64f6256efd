#pragma once

#include <cstdint>
#include <vector>

#include "base/text.h"
#include "core/language/keywords.h"
#include "core/values/symbols.h"

enum class TokenClass : uint8_t { End, Keyword, Name, Integer, String, Float };

// The token of an object member chain, "object.member.member" or "array[subscripts].member", as the scanner found it.
struct MemberChain {
  Symbol object;     // the variable that holds the object, or the array of objects
  uint16_t members;  // where its members begin, from the token's start; its length when the line has them after "]"
  bool viaPointer;   // the chain stands behind a "*": set by the evaluator, never by the scanner
};

// A token holds positions in its line and numbers, never text.
struct Token {
  static constexpr uint8_t kDisabledKind = 0xFE;
  static constexpr uint8_t kNoKind = 0xFF;

  TokenClass type = TokenClass::End;
  uint8_t kind = kNoKind;  // of a keyword's row
  Keyword id = Keyword::NotAKeyword;
  uint16_t start = 0;
  uint16_t end = 0;
  union {
    double real = 0;
    int integer;
    Symbol name;
    MemberChain chain;  // of Keyword::OleObject
  };

  bool Is(Keyword keyword) const { return id == keyword; }
  bool IsEnd() const { return type == TokenClass::End; }
  bool IsName() const { return type == TokenClass::Name; }
};

// The tokens that have been scanned in one line, so that it is scanned only once.
struct TokenCache {
  struct Entry {
    Token token;
    uint16_t from;  // where scanning began
  };

  std::vector<Entry> entries;
  uint32_t generation = 0;  // of the names when they were scanned
};

// The reading of the current line. A copy of it is all that is needed to come back to a token.
struct Cursor {
  CText<char> line;
  Token token;
  uint16_t prog = 0;       // the read position
  uint16_t nextEntry = 0;  // where in the cache the next token probably is
  TokenCache* cache = nullptr;
};
