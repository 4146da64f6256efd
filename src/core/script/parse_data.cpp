#include "core/script/parse_data.h"

#include "base/number_text.h"
#include "core/values/variables.h"

namespace {

std::string ParamName(int number) { return "param" + IntToText(number); }

void DropOldWords(BDS& bds) {
  const VariableRecord* count = FindVariable(bds, ParamName(0));
  if (!count || !Is(count->cell, ORN_INT)) return;
  const int last = std::min<int>(count->cell.integer, bds.Variables().Capacity());
  for (int number = 1; number <= last; ++number) {
    if (VariableRecord* word = FindVariable(bds, ParamName(number))) {
      DropVariable(bds, bds.levels.CurrentNumber(), *word);
    }
  }
}

// Quotes protect blanks and are not kept; a doubled quote inside them stands for one.
template <class Char>
Text<Char> TakeWord(TextView<Char>& text) {
  Text<Char> word;
  Char quote = 0;
  while (!text.empty() && (quote || !IsBlank(text.front()))) {
    const TextView<Char> c = text.substr(0, CharLength(text));
    text.remove_prefix(c.size());
    if (!quote && IsQuote(c.front())) {
      quote = c.front();
    } else if (c.front() != quote) {
      word += c;
    } else if (text.starts_with(quote)) {
      word += quote;
      text.remove_prefix(1);
    } else {
      quote = 0;
    }
  }
  return word;
}

template <class Char>
int StoreWords(BDS& bds, TextView<Char> text) {
  DropOldWords(bds);
  int count = 0;
  if (!SetVariable(bds, ParamName(0), count)) return 0;
  while (!(text = TrimLeft(text)).empty() && SetVariable(bds, ParamName(count + 1), TakeWord(text))) ++count;
  SetVariable(bds, ParamName(0), count);
  return count;
}

}  // namespace

int ParseData(BDS& bds, std::string_view text) { return StoreWords(bds, text); }
int ParseData(BDS& bds, std::wstring_view text) { return StoreWords(bds, text); }
