/*
 * Builds the table of built-in keywords at compile time from keywords.def, whose rows are written
 * with the helpers below. The Keyword enum comes from the same list, so a keyword's id is also its
 * row number.
 */
#include "core/language/keywords.h"

#include <algorithm>

namespace {

enum Kind {
  Operator = ORN_KIND_OPERATOR,
  UnaryOperator = ORN_KIND_UNARY_OPERATOR,
  Statement = ORN_KIND_STATEMENT,
  Comparison = ORN_KIND_COMPARISON,
  Form = ORN_KIND_FORM,
  Structure = ORN_KIND_STRUCTURE
};

constexpr KeywordEntry Symbol(Kind kind) { return {.kind = kind}; }
constexpr KeywordEntry IntegerConstant(int64_t value) {
  return {.kind = ORN_KIND_CONSTANT, .counts = static_cast<uint32_t>(value)};
}
constexpr KeywordEntry FloatConstant(int number) { return IntegerConstant(kFloatConstants + number); }
constexpr KeywordEntry TextConstant(int number) { return IntegerConstant(kTextConstants + number); }
constexpr KeywordEntry OwnArguments() { return {.kind = ORN_KIND_FUNCTION, .counts = ORN_OWN_ARGUMENTS}; }

// The position of a letter in kLetterOfCode is its 4-bit type code, the first argument in the
// lowest bits, so only letters found there may be used. "ia|t" gives the types 0x610, two required
// arguments and one optional.
constexpr KeywordEntry Function(std::string_view arguments) {
  constexpr std::string_view kLetterOfCode = "iafrvwtWT......x";
  KeywordEntry row{.kind = ORN_KIND_FUNCTION};
  size_t count = 0;
  for (const char letter : arguments) {
    if (letter != '|') row.argumentTypes |= kLetterOfCode.find(letter) << 4 * count++;
  }
  // Without a bar, find returns npos and all arguments are required.
  const size_t required = std::min(arguments.find('|'), count);
  row.counts = ORN_COUNTS(required, count - required);
  return row;
}

constexpr KeywordEntry Named(Keyword keyword, std::string_view spelling, KeywordEntry row) {
  row.id = Id(keyword);
  row.nameLength = static_cast<uint16_t>(spelling.size());
  std::ranges::copy(spelling, row.name);
  return row;
}

}  // namespace

// Evaluated by the compiler, so a spelling too long for row.name stops the build.
constinit const std::array<KeywordEntry, kKeywordCount> kKeywordTable = {
#define ORN_KEYWORD(name, spelling, row) Named(Keyword::name, spelling, row),
#include "core/language/keywords.def"
#undef ORN_KEYWORD
};

std::string_view KeywordIdentifier(Keyword keyword) {
  static constexpr std::string_view kIdentifiers[] = {
#define ORN_KEYWORD(name, spelling, row) #name,
#include "core/language/keywords.def"
#undef ORN_KEYWORD
  };
  // NotAKeyword is -1 and must not be passed.
  return kIdentifiers[Id(keyword)];
}
