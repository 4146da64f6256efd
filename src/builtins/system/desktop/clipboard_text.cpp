// Text on the clipboard.
#include "builtins/data/clipboard_access.h"
#include "core/language/call.h"
#include "core/values/conversion.h"

namespace {

constexpr UINT kNoFormat = 0;

// All of these need the clipboard open.

// In the clipboard's own order, in which what a program has put comes before what Windows derives from it.
UINT FirstOffered(std::initializer_list<UINT> wanted) {
  UINT format = EnumClipboardFormats(kNoFormat);
  while (format != kNoFormat && std::ranges::find(wanted, format) == wanted.end())
    format = EnumClipboardFormats(format);
  return format;
}

// Another program's block need not hold a terminator. Nothing, with the error word set, when there is no such block.
template <class Char>
std::optional<Text<Char>> ReadText(BDS& bds, UINT format) {
  const HANDLE block = format == kNoFormat ? nullptr : GetClipboardData(format);
  if (!block) return Fail(bds, Message::ClipboardDoesNotContainText);
  const LockedBlock<Char> data(block);
  return Text<Char>(UpToTerminator(TextView<Char>(data.Get(), data ? GlobalSize(block) / sizeof(Char) : 0)));
}

// The old contents stay when there is no memory for the new.
template <class Char>
void WriteText(Call& call, UINT format, TextView<Char> text) {
  UniqueGlobal block(GlobalAlloc(GHND, (text.size() + 1) * sizeof(Char)));
  if (const LockedBlock<Char> data(block.Get()); data) {
    text.copy(data.Get(), text.size());
  } else {
    return call.Fail(Message::CannotGetMemoryClipboard);
  }
  EmptyClipboard();
  if (!SetClipboardData(format, block.Get())) return call.Fail(Message::CannotGetMemoryClipboard);
  block.Release();
  call.Return(1);
}

UINT CodePageOf(const BDS& bds, UINT format) {
  return format == CF_OEMTEXT && bds.settings.codePage == CP_ACP ? CP_OEMCP : bds.settings.codePage;
}

void ReturnNarrowText(Call& call, UINT format) {
  if (IsClipboardFormatAvailable(format)) {
    if (const auto text = ReadText<char>(call.bds, format)) call.Return(*text);
  } else if (const auto text = ReadText<wchar_t>(call.bds, CF_UNICODETEXT)) {
    call.Return(Narrow(*text, CodePageOf(call.bds, format)));
  }
}

void ReturnWideText(Call& call) {
  if (IsClipboardFormatAvailable(CF_UNICODETEXT)) {
    if (const auto text = ReadText<wchar_t>(call.bds, CF_UNICODETEXT)) call.Return(*text);
    return;
  }
  const UINT format = FirstOffered({CF_TEXT, CF_OEMTEXT});
  if (const auto text = ReadText<char>(call.bds, format)) call.Return(Widen(*text, CodePageOf(call.bds, format)));
}

void Get(Call& call) {
  const UINT format = call.Has(1) ? call.Int(1) : FirstOffered({CF_TEXT, CF_UNICODETEXT});
  const bool wide = format == CF_UNICODETEXT;
  if (CountClipboardFormats() == 0) return wide ? call.Return(L"") : call.Return("");
  wide ? ReturnWideText(call) : ReturnNarrowText(call, format);
}

template <class Char>
void Put(Call& call) {
  WriteText<Char>(call, kIsWide<Char> ? CF_UNICODETEXT : CF_TEXT, call.Text<Char>(1));
}

template <class Char>
void AppendTo(Call& call, UINT format, TextView<Char> addition) {
  if (auto text = ReadText<Char>(call.bds, format)) WriteText<Char>(call, format, text->append(addition));
}

void AppendNarrow(Call& call) {
  const auto addition = call.Text<char>(1);
  const UINT format =
      IsClipboardFormatAvailable(CF_TEXT) ? FirstOffered({CF_TEXT, CF_OEMTEXT, CF_UNICODETEXT}) : CF_UNICODETEXT;
  format == CF_UNICODETEXT ? AppendTo<wchar_t>(call, format, Widen(call.bds, addition))
                           : AppendTo<char>(call, format, addition);
}

void AppendWide(Call& call) {
  const auto addition = call.Text<wchar_t>(1);
  if (IsClipboardFormatAvailable(CF_UNICODETEXT)) return AppendTo<wchar_t>(call, CF_UNICODETEXT, addition);
  const UINT format = FirstOffered({CF_TEXT, CF_OEMTEXT});
  AppendTo<char>(call, format, Narrow(addition, CodePageOf(call.bds, format)));
}

constexpr BuiltinHandler PutAnyWidth = ByCallWidth<Put<char>, Put<wchar_t>>;

void Append(Call& call) {
  CountClipboardFormats() == 0 ? PutAnyWidth(call) : ByCallWidth<AppendNarrow, AppendWide>(call);
}

void HasFormat(Call& call) { call.Return(IsClipboardFormatAvailable(call.Int(1)) != 0); }

template <BuiltinHandler Work>
void WithClipboardOpen(Call& call) {
  const ClipboardGuard clipboard = OpenClipboardPatiently(call.bds);
  clipboard ? Work(call) : call.Fail(Message::ClipboardOwnedAnotherApp);
}

void ClipGetEx(Call& call) {
  const int format = call.Int(1);
  if (format != CF_TEXT && format != CF_OEMTEXT && format != CF_UNICODETEXT)
    return call.Fail(Message::ClipGetExInvalidFormat);
  WithClipboardOpen<Get>(call);
}

const PostingBuiltinGroup kClipboardBuiltins = {
    {Keyword::ClipAppend, WithClipboardOpen<Append>},
    {Keyword::ClipGet, WithClipboardOpen<Get>},
    {Keyword::ClipGetEx, ClipGetEx},
    {Keyword::ClipHasFormat, WithClipboardOpen<HasFormat>},
    {Keyword::ClipPut, WithClipboardOpen<PutAnyWidth>},
};

}  // namespace
