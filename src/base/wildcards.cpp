#include "base/wildcards.h"

#include "base/text.h"

namespace {

template <class Char>
bool StartsWithLiterals(TextView<Char> text, TextView<Char> run) {
  if (text.size() < run.size()) return false;
  for (size_t at = 0; at < run.size(); at += CharLength(run, at)) {
    if (text[at] != run[at] && UpperCase(text[at]) != UpperCase(run[at])) return false;
    if (CharLength(run, at) != CharLength(text, at)) return false;
    if (CharLength(run, at) == 2 && text[at + 1] != run[at + 1]) return false;
  }
  return true;
}

template <class Char>
size_t Match(TextView<Char> text, TextView<Char> pattern) {
  static constexpr Char kWildcards[] = {'*', '?', 0};
  size_t at = 0;
  bool star = false;
  while (!pattern.empty()) {
    if (at == text.size()) return pattern.find_first_not_of('*') == pattern.npos ? text.size() : 0;
    const auto run = pattern.substr(0, FindFirstOf(pattern, kWildcards));
    if (!run.empty()) {
      while (!StartsWithLiterals(text.substr(at), run)) {
        if (!star || at == text.size()) return 0;
        at += CharLength(text, at);
      }
      at += run.size();
    } else if (pattern[0] == '?') {
      at += CharLength(text, at);
    }
    star = pattern[0] == '*';
    pattern.remove_prefix(std::max<size_t>(run.size(), 1));
  }
  return star ? text.size() : at;
}

}  // namespace

size_t WildMatchLen(std::string_view text, std::string_view pattern) { return Match(text, pattern); }
size_t WildMatchLen(std::wstring_view text, std::wstring_view pattern) { return Match(text, pattern); }
