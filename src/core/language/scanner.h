// The lexical rules. Scanning changes no variable and no read position; tokenizer.h builds on it.
#pragma once

#include <string_view>

#include "core/bds.h"

struct ScannedToken {
  Token token;  // after an error, an End that stops where the fault is
  Message error = Message::None;
  bool stable = true;  // false when its meaning depends on what a variable holds
};

// The token at or after a position. `maxNameLength` limits the name of a variable.
ScannedToken ScanToken(BDS& bds, std::string_view line, size_t from, size_t maxNameLength = ORN_MAX_NAME_LENGTH);

inline bool IsNameCharacter(char c) { return IsLetterOrDigit(c) || c == '@' || c == '_'; }

// The length of the run of name characters that the text begins with.
size_t WordLength(std::string_view text);

// What follows the "[...]" that the text begins with, after blanks; nothing when it does not begin so.
std::optional<std::string_view> TextAfterSubscripts(std::string_view text);

// Whether the text begins, after blanks, with "=" but not with "==".
inline bool StartsWithAssignment(std::string_view text) {
  text = TrimLeft(text);
  return text.starts_with('=') && !text.substr(1).starts_with('=');
}
