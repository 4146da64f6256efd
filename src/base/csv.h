// Lines of delimited values. A field may stand in double quotes, inside which two quotes mean one and the delimiter is
// plain text; only blanks may surround the quotes.
#pragma once

#include <optional>

#include "base/text.h"

// The one code unit of a script's delimiter argument; nothing when it cannot serve.
template <class Char>
std::optional<Char> CsvDelimiter(TextView<Char> argument) {
  if (argument.size() != 1) return std::nullopt;
  const Char c = argument[0];
  return c == ' ' || c == '"' || c == '\r' || c == '\n' ? std::nullopt : std::optional(c);
}

// Steps from field to field. The empty line has none.
template <class Char>
class CsvScanner {
 public:
  CsvScanner(TextView<Char> line, Char delimiter) : rest_(line), delimiter_(delimiter), done_(line.empty()) {}

  // False after the last field, and at one that breaks the rules.
  bool Next() {
    if (done_) return false;
    size_t end = SkipBlanks(0);
    quoted_ = end < rest_.size() && rest_[end] == '"';
    if (quoted_) {
      const size_t close = ClosingQuote(end + 1);
      if (close == rest_.npos) return Refuse();
      field_ = rest_.substr(end + 1, close - end - 1);
      end = SkipBlanks(close + 1);
    } else {
      while (end < rest_.size() && rest_[end] != delimiter_ && rest_[end] != '"') end += CharLength(rest_, end);
      field_ = rest_.substr(0, end);
    }
    done_ = end == rest_.size();
    if (done_) return true;
    if (rest_[end] != delimiter_) return Refuse();
    rest_.remove_prefix(end + 1);
    return true;
  }

  bool Invalid() const { return invalid_; }

  // Blanks inside quotes are always kept, those outside them never.
  Text<Char> Field(bool keepBlanks) const {
    if (!quoted_) return Text<Char>(keepBlanks ? field_ : Trim(field_));
    Text<Char> text;
    for (size_t at = 0; at < field_.size(); at += field_[at] == '"' ? 2 : 1) text += field_[at];
    return text;
  }

 private:
  size_t SkipBlanks(size_t at) const {
    while (at < rest_.size() && IsBlank(rest_[at]) && rest_[at] != delimiter_) ++at;
    return at;
  }

  // No code page has the quote as a trail byte.
  size_t ClosingQuote(size_t at) const {
    while ((at = rest_.find('"', at)) < rest_.size() - 1 && rest_[at + 1] == '"') at += 2;
    return at;
  }

  bool Refuse() {
    done_ = invalid_ = true;
    return false;
  }

  TextView<Char> rest_;
  TextView<Char> field_;
  Char delimiter_;
  bool done_;
  bool quoted_ = false;
  bool invalid_ = false;
};

// Nothing for a line that breaks the rules.
template <class Char>
std::optional<int> CountCsvFields(TextView<Char> line, Char delimiter) {
  CsvScanner<Char> scanner(line, delimiter);
  int count = 0;
  while (scanner.Next()) ++count;
  return scanner.Invalid() ? std::nullopt : std::optional(count);
}
