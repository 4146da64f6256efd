// Taking file names apart, completing them and looking for them.
#include "builtins/files/path_names.h"

#include "base/file_io.h"
#include "base/paths.h"
#include "builtins/files/directory_entries.h"
#include "builtins/files/file_list.h"
#include "builtins/files/masks.h"
#include "core/diagnostics/boxes.h"
#include "core/language/call.h"

namespace {

// The length of the drive or of the server and share, with the slash that follows. No search can look these up.
size_t HeadLength(std::wstring_view path) {
  if (HasDrive(path)) return path.size() > 2 && IsSlash(path[2]) ? 3 : 2;
  const size_t serverEnd = IsUnc(path) ? path.find('\\', 2) : path.npos;
  return serverEnd == path.npos ? 0 : path.find('\\', serverEnd + 1) + 1;
}

void FileExist(Call& call) {
  enum Answer { kMissing, kFound, kInUse };
  const auto name = call.Text<wchar_t>(1);
  const auto located = name.find('/') == name.npos ? LocateFile(name) : std::nullopt;
  if (!located) return;
  if (OpenForReading(*located)) return call.Return(+kFound);
  call.Return(+(GetLastError() == ERROR_SHARING_VIOLATION ? kInUse : kMissing));
}

void FileLocate(Call& call) { call.Return(LocateFile(call.Text<wchar_t>(1)).value_or(L"")); }

void FileFullName(Call& call) { call.Return(ExpandFullName(call.Text<wchar_t>(1))); }

void FileMapName(Call& call) { call.Return(MapFileName(call.Text<wchar_t>(1), call.Text<wchar_t>(2))); }

void FileNameShort(Call& call) {
  const auto located = LocateFile(call.Text<wchar_t>(1));
  if (!located) return call.Fail(Message::FileNameShortFileNotFound);
  call.Return(ShortPathName(*located));
}

void FileNameLong(Call& call) {
  const auto name = LongFileName(call.Text<wchar_t>(1));
  name ? call.Return(*name) : call.Fail(Message::FileNameLongFileNotFound);
}

void FileBaseName(Call& call) {
  const PathParts parts = SplitPath(call.Text<wchar_t>(1));
  const bool withDot = !parts.extension.empty() || call.Int(2) != 0;
  call.Return(std::wstring(parts.root).append(withDot ? L"." : L"").append(parts.extension));
}

template <std::wstring_view PathParts::* Part>
void NamePart(Call& call) {
  call.Return(SplitPath(call.Text<wchar_t>(1)).*Part);
}

// Shows what a file list expands to.
void FileNameEval1(Call& call) {
  BDS& bds = call.bds;
  ProcessFileList(bds, Widen(call.Text<char>(1)), {}, [&](const std::wstring& name) {
    EngineMessageBox(bds, bds.host.window, Narrow(name), "FileNameEval1", MB_SETFOREGROUND);
    return true;
  });
}

const BuiltinGroup kPathNameBuiltins = {
    {Keyword::FileBaseName, FileBaseName},
    {Keyword::FileExist, FileExist},
    {Keyword::FileExtension, NamePart<&PathParts::extension>},
    {Keyword::FileFullName, FileFullName},
    {Keyword::FileLocate, FileLocate},
    {Keyword::FileMapName, FileMapName},
    {Keyword::FileNameEval1, FileNameEval1},
    {Keyword::FileNameLong, FileNameLong},
    {Keyword::FileNameShort, FileNameShort},
    {Keyword::FilePath, NamePart<&PathParts::folder>},
    {Keyword::FileRoot, NamePart<&PathParts::root>},
};

}  // namespace

std::optional<std::wstring> LongFileName(std::wstring_view name) {
  const auto path = LocateFile(name);
  if (!path) return std::nullopt;
  size_t end = HeadLength(*path);
  std::wstring longName = path->substr(0, end);
  for (;; longName += '\\', ++end) {
    end = path->find_first_of(L"\\/", end);
    const auto entry = FindFirstEntry(path->substr(0, end));
    if (!entry) return std::nullopt;
    longName += entry->name;
    if (end == path->npos) return longName;
  }
}
