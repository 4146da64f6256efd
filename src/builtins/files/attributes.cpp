// Reading and setting the attributes of files and directories.
#include "builtins/files/attributes.h"

#include "builtins/files/file_list.h"
#include "core/language/call.h"
#include "core/values/conversion.h"

namespace {

struct Letter {
  wchar_t sets, clears;
  DWORD attribute;
};

constexpr Letter kLetters[] = {{'R', 'r', FILE_ATTRIBUTE_READONLY},
                               {'A', 'a', FILE_ATTRIBUTE_ARCHIVE},
                               {'S', 's', FILE_ATTRIBUTE_SYSTEM},
                               {'H', 'h', FILE_ATTRIBUTE_HIDDEN}};

// Each built-in has a form for files and one for directories, and neither takes the other kind.
struct Kind {
  bool directory;
  Message cannotGet, cannotSet;
};

constexpr Kind kFile = {false, Message::FileAttrGetFileNotFound, Message::FileAttrSetFileNotFound};
constexpr Kind kDirectory = {true, Message::DirAttrGetDirectoryNotFound, Message::DirAttrSetDirectoryNotFound};

std::optional<DWORD> AttributesOf(CText<wchar_t> name, const Kind& kind) {
  const DWORD attributes = GetFileAttributesW(name.c_str());
  const bool directory = attributes & FILE_ATTRIBUTE_DIRECTORY;
  if (attributes == INVALID_FILE_ATTRIBUTES || directory != kind.directory) return std::nullopt;
  return attributes;
}

template <const Kind& Of>
void AttrGet(Call& call) {
  const auto attributes = AttributesOf(call.Text<wchar_t>(1), Of);
  attributes ? call.Return(AttributeLetters(*attributes)) : call.Fail(Of.cannotGet);
}

template <const Kind& Of>
void AttrGetEx(Call& call) {
  const auto attributes = AttributesOf(call.Text<wchar_t>(1), Of);
  attributes ? call.Return(*attributes) : call.Fail(Of.cannotGet);
}

void ChangeAttributes(Call& call, const Kind& kind, const std::function<DWORD(DWORD)>& change) {
  call.Return(ProcessFileList(call.bds, call.Text<wchar_t>(1), {}, [&](const std::wstring& name) {
    const auto old = AttributesOf(name, kind);
    return (old && SetFileAttributesW(name.c_str(), change(*old & ~FILE_ATTRIBUTE_DIRECTORY))) ||
           Fail(call.bds, kind.cannotSet);
  }));
}

template <const Kind& Of>
void AttrSet(Call& call) {
  const auto letters = RequireText<wchar_t>(call.bds, call.Arg(2));
  if (letters) ChangeAttributes(call, Of, [&](DWORD old) { return ApplyAttributeLetters(old, *letters); });
}

template <const Kind& Of>
void AttrSetEx(Call& call) {
  enum Mode { kClear = -1, kReplace, kAdd };
  const DWORD bits = call.Int(2);
  const int mode = call.Int(3);
  if (mode < kClear || mode > kAdd) return call.Fail(Message::InvalidMode);
  ChangeAttributes(call, Of, [&](DWORD old) {
    return mode == kAdd ? old | bits : mode == kClear ? old & ~bits : bits;
  });
}

const BuiltinGroup kAttributeBuiltins = {
    {Keyword::DirAttrGet, AttrGet<kDirectory>}, {Keyword::DirAttrGetEx, AttrGetEx<kDirectory>},
    {Keyword::DirAttrSet, AttrSet<kDirectory>}, {Keyword::DirAttrSetEx, AttrSetEx<kDirectory>},
    {Keyword::FileAttrGet, AttrGet<kFile>},     {Keyword::FileAttrGetEx, AttrGetEx<kFile>},
    {Keyword::FileAttrSet, AttrSet<kFile>},     {Keyword::FileAttrSetEx, AttrSetEx<kFile>},
};

}  // namespace

std::string AttributeLetters(DWORD attributes) {
  std::string letters;
  for (const Letter& letter : kLetters) letters += static_cast<char>(attributes & letter.attribute ? letter.sets : '-');
  return letters;
}

DWORD ApplyAttributeLetters(DWORD attributes, std::wstring_view letters) {
  for (const wchar_t c : letters) {
    for (const Letter& letter : kLetters) {
      if (c == letter.sets) attributes |= letter.attribute;
      if (c == letter.clears) attributes &= ~letter.attribute;
    }
  }
  return attributes;
}
