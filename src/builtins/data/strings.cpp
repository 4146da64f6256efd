// Measuring, cutting, searching, comparing and joining texts. Positions count characters from 1.
#include <vector>

#include "core/language/call.h"
#include "core/language/evaluator.h"
#include "core/values/conversion.h"

namespace {

constexpr int kToTheEnd = -1;
constexpr size_t kMaxStrCatArguments = 1024;

template <class Char>
bool Same(TextView<Char> a, TextView<Char> b, Case rule) {
  return rule == Case::Exact ? a == b : EqualsNoCase(a, b);
}

template <class Char>
void StrLen(Call& call) {
  call.Return(CountCharacters(call.Text<Char>(1)));
}

// Mode 0 measures the 8-bit form, 1 the 16-bit form, and -1 the form that was given.
void StrByteCount(Call& call) {
  const int mode = call.Int(2);
  if (mode < -1 || mode > 1) return call.Fail(Message::InvalidRequestNumber);
  if (mode == 1 || (mode == -1 && call.IsWide())) {
    if (const auto text = RequireText<wchar_t>(call.bds, call.Arg(1))) call.Return(text->size() * sizeof(wchar_t));
  } else if (const auto text = RequireText<char>(call.bds, call.Arg(1))) {
    call.Return(text->size());
  }
}

template <class Char>
void StrLower(Call& call) {
  call.Return(ToLower(call.Text<Char>(1)));
}

template <class Char>
void StrUpper(Call& call) {
  call.Return(ToUpper(call.Text<Char>(1)));
}

template <class Char>
void StrTrim(Call& call) {
  call.Return(Trim(call.Text<Char>(1)));
}

template <class Char>
void StrSub(Call& call) {
  const auto text = call.Text<Char>(1);
  const int start = call.Int(2);
  const int length = call.Int(3);
  if (start < 1 || length < kToTheEnd) return call.Return(TextView<Char>());

  const auto rest = text.substr(SkipCharacters(text, start - 1));
  call.Return(length == kToTheEnd ? rest : rest.substr(0, SkipCharacters(rest, length)));
}

// The search of StrIndex and StrScan, which take the text, the start and the direction as arguments 1, 3 and 4: the
// first or last position where `matches` accepts the rest of the text. Backwards, a match of `width` characters must
// end at the start or before it.
template <class Char, class Matches>
size_t Search(const Call& call, size_t width, Matches matches) {
  const auto text = call.Text<Char>(1);
  const bool backward = call.Int(4) != 0;
  const size_t count = CountCharacters(text);
  const size_t start = call.Int(3) != 0 ? call.Int(3) : backward ? count : 1;
  if (start < 1 || start > count) return 0;
  if (width == 0) return start;

  if (backward && !HasLongCharacters<Char>()) {
    for (size_t end = start; end >= width; --end) {
      if (matches(text.substr(end - width))) return end - width + 1;
    }
    return 0;
  }
  // Double-byte text can only be walked forwards.
  size_t found = 0;
  size_t position = backward ? 1 : start;
  for (size_t at = SkipCharacters(text, position - 1); position + width - 1 <= (backward ? start : count); ++position) {
    if (matches(text.substr(at))) found = position;
    if (found && !backward) break;
    at += CharLength(text, at);
  }
  return found;
}

// A match must also end where a character of the text ends: a lone lead byte at the end of what is sought is no
// match for the first half of a double-byte character.
template <class Char, Case Rule>
void StrIndex(Call& call) {
  const auto wanted = call.Text<Char>(2);
  const size_t width = CountCharacters(wanted);
  call.Return(Search<Char>(call, width, [&](TextView<Char> rest) {
    return (Rule == Case::Ignore || rest[0] == wanted[0]) && Same(rest.substr(0, wanted.size()), wanted, Rule) &&
           SkipCharacters(rest, width) == wanted.size();
  }));
}

template <class Char>
void StrScan(Call& call) {
  const auto set = call.Text<Char>(2);
  call.Return(Search<Char>(call, set.empty() ? 0 : 1, [&](TextView<Char> rest) {
    const auto character = rest.substr(0, CharLength(rest));
    for (size_t at = 0; at < set.size(); at += CharLength(set, at)) {
      if (set[at] == character[0] && set.substr(at, CharLength(set, at)) == character) return true;
    }
    return false;
  }));
}

// Its positions count code units, not characters.
template <class Char>
void StrCnt(Call& call) {
  const auto text = call.Text<Char>(1);
  const auto wanted = call.Text<Char>(2);
  const Case rule = call.Int(5) & 1 ? Case::Exact : Case::Ignore;
  if (text.empty() || wanted.empty()) return;

  const auto offsetOf = [&](int position) -> size_t {
    return position == kToTheEnd ? text.size() - 1 : position == 0 ? 0 : int64_t{position} - 1;
  };
  const size_t start = offsetOf(call.Int(3));
  const size_t end = offsetOf(call.Int(4));
  if (start >= text.size()) return call.Fail(Message::StrCntInvalidStartPos);
  if (end >= text.size()) return call.Fail(Message::StrCntInvalidEndPos);

  int count = 0;
  for (size_t at = std::min(start, end); at <= std::max(start, end);) {
    const bool found = Same(text.substr(at, wanted.size()), wanted, rule);
    count += found;
    at += found ? wanted.size() : 1;
  }
  call.Return(count);
}

template <class Char, Case Rule>
void StrCmp(Call& call) {
  call.Return(CompareByLocale(call.Text<Char>(1), call.Text<Char>(2), Rule));
}

template <class Char>
void Join(Call& call, std::span<Value> pieces) {
  Text<Char> joined;
  for (Value& piece : pieces) {
    const auto text = RequireText<Char>(call.bds, piece);
    if (!text) return call.Fail(Message::NotConvertibleToString);
    joined += *text;
  }
  call.Return(joined);
}

void StrCat(Call& call) {
  std::vector<Value> pieces;
  bool wide = false;
  const bool read = ForEachArgument(call.bds, Message::StrCatSyntax, [&](Value& piece) -> bool {
    if (pieces.size() == kMaxStrCatArguments) return Fail(call.bds, Message::WrongArgumentCount);
    wide |= (piece.flags & (ORN_UNICODE | ORN_VARIANT)) != 0;
    pieces.push_back(std::move(piece));
    return true;
  });
  if (read) wide ? Join<wchar_t>(call, pieces) : Join<char>(call, pieces);
}

const BuiltinGroup kStringBuiltins = {
    {Keyword::StrByteCount, StrByteCount},
    {Keyword::StrCat, StrCat},
    {Keyword::StrCharCount, ByCallWidth<StrLen<char>, StrLen<wchar_t>>},
    {Keyword::StrCmp, ByCallWidth<StrCmp<char, Case::Exact>, StrCmp<wchar_t, Case::Exact>>},
    {Keyword::StrCnt, ByCallWidth<StrCnt<char>, StrCnt<wchar_t>>},
    {Keyword::StrICmp, ByCallWidth<StrCmp<char, Case::Ignore>, StrCmp<wchar_t, Case::Ignore>>},
    {Keyword::StrIndex, ByCallWidth<StrIndex<char, Case::Exact>, StrIndex<wchar_t, Case::Exact>>},
    {Keyword::StrIndexNc, ByCallWidth<StrIndex<char, Case::Ignore>, StrIndex<wchar_t, Case::Ignore>>},
    {Keyword::StrLen, ByCallWidth<StrLen<char>, StrLen<wchar_t>>},
    {Keyword::StrLower, ByCallWidth<StrLower<char>, StrLower<wchar_t>>},
    {Keyword::StrScan, ByCallWidth<StrScan<char>, StrScan<wchar_t>>},
    {Keyword::StrSub, ByCallWidth<StrSub<char>, StrSub<wchar_t>>},
    {Keyword::StrTrim, ByCallWidth<StrTrim<char>, StrTrim<wchar_t>>},
    {Keyword::StrUpper, ByCallWidth<StrUpper<char>, StrUpper<wchar_t>>},
};

}  // namespace
