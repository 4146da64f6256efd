// Building new texts from old ones: filling, padding, inserting and replacing.
#include "core/language/call.h"

namespace {

// An empty text with room for a result. A size that no block of the string heap can have counts as exhausted memory,
// before any work is done.
template <class Char>
Text<Char> ReserveResult(uint64_t units) {
  constexpr uint64_t kLargestResultBytes = UINT32_MAX - 32;
  if (units > kLargestResultBytes / sizeof(Char)) throw std::bad_alloc();
  Text<Char> text;
  text.reserve(units);
  return text;
}

// ---- Padding ----

template <class Char>
TextView<Char> PadArgument(const Call& call, int position) {
  static constexpr Char kBlank[] = {' ', 0};
  const TextView<Char> pad = call.Text<Char>(position);
  return pad.empty() ? kBlank : pad;
}

// Appends copies of the pad, the last one cut, until `units` code units have been added.
template <class Char>
void AppendPadding(Text<Char>& text, TextView<Char> pad, size_t units) {
  if (pad.size() == 1) {
    text.append(units, pad[0]);
    return;
  }
  for (; units > pad.size(); units -= pad.size()) text += pad;
  text += pad.substr(0, units);
}

// The code units in so many characters of the repeated pad.
template <class Char>
uint64_t PaddingUnits(TextView<Char> pad, size_t characters) {
  const size_t perCopy = CountCharacters(pad);
  return characters / perCopy * pad.size() + SkipCharacters(pad, characters % perCopy);
}

enum class Side { Left, Right };

template <class Char>
Text<Char> Padded(TextView<Char> text, TextView<Char> pad, uint64_t units, Side side) {
  Text<Char> result = ReserveResult<Char>(text.size() + units);
  if (side == Side::Right) result += text;
  AppendPadding(result, pad, units);
  if (side == Side::Left) result += text;
  return result;
}

template <class Char>
void StrFill(Call& call) {
  const auto pad = PadArgument<Char>(call, 1);
  call.Return(Padded<Char>({}, pad, PaddingUnits(pad, std::max(call.Int(2), 0)), Side::Right));
}

// The text is cut on the side where it would be padded.
template <class Char, Side Where>
void StrFix(Call& call) {
  const TextView<Char> text = call.Text<Char>(1);
  const auto pad = PadArgument<Char>(call, 2);
  if (call.Int(3) < 0) return call.Fail(Message::StrFixInvalidLength);
  const size_t length = call.Int(3);
  const size_t count = CountCharacters(text);
  if (count < length) return call.Return(Padded(text, pad, PaddingUnits(pad, length - count), Where));
  call.Return(Where == Side::Right ? text.substr(0, SkipCharacters(text, length))
                                   : text.substr(SkipCharacters(text, count - length)));
}

// On the right a double-byte character is never split; on the left the length is exact.
template <class Char, Side Where>
void StrFixBytes(Call& call) {
  const TextView<Char> text = call.Text<Char>(1);
  if (call.Int(3) < 0 || call.Int(3) % sizeof(Char) != 0) return call.Fail(Message::StrFixInvalidLength);
  const size_t length = call.Int(3) / sizeof(Char);
  const auto pad = PadArgument<Char>(call, 2);
  if (Where == Side::Left) {
    if (text.size() >= length) return call.Return(text.substr(text.size() - length));
    return call.Return(Padded(text, pad, length - text.size(), Where));
  }
  // One unit too many shows whether the last character is whole.
  call.Return(Truncated(Padded(text, pad, length + 1 - std::min(length, text.size()), Where), length));
}

// ---- Inserting ----

// Appends exactly `length` units: the text, cut or padded.
void AppendFixed(std::wstring& result, std::wstring_view text, std::wstring_view pad, size_t length) {
  result += text.substr(0, length);
  AppendPadding(result, pad, length - std::min(length, text.size()));
}

enum class Placing { Insert, Overlay };

template <Placing How>
void StrInsert(Call& call) {
  constexpr int kAppend = -1;
  const auto base = call.Text<wchar_t>(1);
  const auto added = call.Text<wchar_t>(2);
  const auto pad = PadArgument<wchar_t>(call, 3);
  const int64_t start = call.Int(4, 1) == kAppend ? std::ssize(base) + 1 : call.Int(4, 1);
  const int64_t length = call.Has(5) ? call.Int(5) : std::ssize(added);
  if (start < 1) return call.Fail(Message::InvalidStart);
  if (length < 0) return call.Fail(Message::InvalidLength);

  const auto rest = base.substr(std::min(start - 1 + (How == Placing::Overlay ? length : 0), std::ssize(base)));
  std::wstring result = ReserveResult<wchar_t>(start - 1 + length + rest.size());
  AppendFixed(result, base, pad, start - 1);
  AppendFixed(result, added, pad, length);
  call.Return(result.append(rest));
}

// ---- Replacing ----

// A stretch of a text; its offset is npos when there is none.
struct Hit {
  size_t offset, length;
};

// Replaces every stretch that `findFrom(offset)` gives.
template <class Char, class Find>
Text<Char> Replaced(TextView<Char> text, TextView<Char> replacement, Find findFrom) {
  uint64_t size = text.size();
  for (Hit hit = findFrom(0); hit.offset != text.npos; hit = findFrom(hit.offset + hit.length)) {
    size += replacement.size() - hit.length;
  }
  Text<Char> result = ReserveResult<Char>(size);
  for (size_t at = 0;;) {
    const Hit hit = findFrom(at);
    result += text.substr(at, hit.offset - at);
    if (hit.offset == text.npos) return result;
    result += replacement;
    at = hit.offset + hit.length;
  }
}

template <class Char>
void StrReplace(Call& call) {
  const auto text = call.Text<Char>(1);
  const auto old = call.Text<Char>(2);
  if (old.empty()) return call.Return(text);
  call.Return(Replaced<Char>(text, call.Text<Char>(3), [&](size_t at) -> Hit {
    if (!HasLongCharacters<Char>()) return {text.find(old, at), old.size()};
    while (at < text.size() && !text.substr(at).starts_with(old)) at += CharLength(text, at);
    return {at < text.size() ? at : text.npos, old.size()};
  }));
}

// The characters that StrClean looks for.
template <class Char>
class CharacterSet {
 public:
  CharacterSet(TextView<Char> characters, Case rule) : rule_(rule) {
    for (size_t at = 0; at < characters.size(); at += CharLength(characters, at)) {
      if (CharLength(characters, at) == 1) {
        singles_ += Folded(characters[at]);
      } else {
        pairs_.emplace_back(characters.substr(at, 2));
      }
    }
  }

  bool Holds(TextView<Char> character) const {
    if (character.size() == 1) return singles_.find(Folded(character[0])) != singles_.npos;
    const Text<Char> wanted(character);
    return std::ranges::any_of(pairs_, [&](const Text<Char>& pair) {
      return pair == wanted || (rule_ == Case::Ignore && CompareByLocale(CText<Char>(pair), wanted, rule_) == 0);
    });
  }

 private:
  Char Folded(Char c) const { return rule_ == Case::Ignore ? UpperCase(c) : c; }

  Case rule_;
  Text<Char> singles_;
  std::vector<Text<Char>> pairs_;
};

template <class Char>
void StrClean(Call& call) {
  enum Mode { kReplaceMembers = 1, kReplaceOthers = 2 };
  const auto text = call.Text<Char>(1);
  const int matchCase = call.Int(4);
  const int mode = call.Int(5);
  if (matchCase != 0 && matchCase != 1) return call.Fail(Message::StrCleanInvalidMatchCaseFlag);
  if (mode != kReplaceMembers && mode != kReplaceOthers) return call.Fail(Message::StrCleanInvalidMode);

  const CharacterSet<Char> set(call.Text<Char>(2), matchCase ? Case::Exact : Case::Ignore);
  call.Return(Replaced<Char>(text, call.Text<Char>(3), [&](size_t at) -> Hit {
    for (size_t length; at < text.size(); at += length) {
      length = CharLength(text, at);
      if (set.Holds(text.substr(at, length)) == (mode == kReplaceMembers)) return {at, length};
    }
    return {text.npos, 0};
  }));
}

template <Side Where>
constexpr BuiltinHandler kStrFix = ByCallWidth<StrFix<char, Where>, StrFix<wchar_t, Where>>;
template <Side Where>
constexpr BuiltinHandler kStrFixBytes = ByCallWidth<StrFixBytes<char, Where>, StrFixBytes<wchar_t, Where>>;

const BuiltinGroup kStringEditingBuiltins = {
    {Keyword::StrClean, ByCallWidth<StrClean<char>, StrClean<wchar_t>>},
    {Keyword::StrFill, ByCallWidth<StrFill<char>, StrFill<wchar_t>>},
    {Keyword::StrFix, kStrFix<Side::Right>},
    {Keyword::StrFixBytes, kStrFixBytes<Side::Right>},
    {Keyword::StrFixBytesL, kStrFixBytes<Side::Left>},
    {Keyword::StrFixChars, kStrFix<Side::Right>},
    {Keyword::StrFixCharsL, kStrFix<Side::Left>},
    {Keyword::StrFixLeft, kStrFix<Side::Left>},
    {Keyword::StrInsert, StrInsert<Placing::Insert>},
    {Keyword::StrOverlay, StrInsert<Placing::Overlay>},
    {Keyword::StrReplace, ByCallWidth<StrReplace<char>, StrReplace<wchar_t>>},
};

}  // namespace
