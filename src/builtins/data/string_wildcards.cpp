// Searching texts with wildcard patterns. Positions count characters from 1, and 0 means 1.
#include "base/wildcards.h"
#include "core/language/call.h"

namespace {

// The text of argument 1 from the position of argument 3; empty when there is no such position.
template <class Char>
TextView<Char> TextFromStart(const Call& call) {
  const auto text = call.Text<Char>(1);
  const int start = call.Int(3);
  return start < 0 ? TextView<Char>() : text.substr(SkipCharacters(text, std::max(start, 1) - 1));
}

template <class Char>
void StrIndexWild(Call& call) {
  const auto pattern = call.Text<Char>(2);
  int position = call.Int(3) == 0 ? 1 : call.Int(3);
  if (call.Text<Char>(1).empty()) return;
  if (pattern.empty()) return call.Return(position);
  for (auto rest = TextFromStart<Char>(call); !rest.empty(); rest.remove_prefix(CharLength(rest)), ++position) {
    if (WildMatchLen(rest, pattern) != 0) return call.Return(position);
  }
}

template <class Char>
void StrLenWild(Call& call) {
  call.Return(WildMatchLen(TextFromStart<Char>(call), call.Text<Char>(2)));
}

template <class Char>
void StrSubWild(Call& call) {
  const auto rest = TextFromStart<Char>(call);
  call.Return(rest.substr(0, WildMatchLen(rest, call.Text<Char>(2))));
}

const BuiltinGroup kWildcardBuiltins = {
    {Keyword::StrIndexWild, ByCallWidth<StrIndexWild<char>, StrIndexWild<wchar_t>>},
    {Keyword::StrLenWild, ByCallWidth<StrLenWild<char>, StrLenWild<wchar_t>>},
    {Keyword::StrSubWild, ByCallWidth<StrSubWild<char>, StrSubWild<wchar_t>>},
};

}  // namespace
