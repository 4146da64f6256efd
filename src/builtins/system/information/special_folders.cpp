// The folders of Windows and of its shell.
#include <windows.h>

#include <shlobj.h>

#include "base/number_text.h"
#include "base/paths.h"
#include "base/registry.h"
#include "core/language/call.h"
#include "core/values/conversion.h"

namespace {

struct ShellFolder {
  std::string_view name;
  int csidl;

  bool IsShared() const { return name.starts_with("Common"); }
};

constexpr ShellFolder kShortcutDirTable[] = {
    {"Desktop", CSIDL_DESKTOP},
    {"Programs", CSIDL_PROGRAMS},
    {"Personal", CSIDL_PERSONAL},
    {"Favorites", CSIDL_FAVORITES},
    {"Startup", CSIDL_STARTUP},
    {"Recent", CSIDL_RECENT},
    {"SendTo", CSIDL_SENDTO},
    {"Start Menu", CSIDL_STARTMENU},
    {"My Music", CSIDL_MYMUSIC},
    {"My Video", CSIDL_MYVIDEO},
    {"NetHood", CSIDL_NETHOOD},
    {"Fonts", CSIDL_FONTS},
    {"Templates", CSIDL_TEMPLATES},
    {"Common Start Menu", CSIDL_COMMON_STARTMENU},
    {"Common Startup", CSIDL_COMMON_STARTUP},
    {"Common Desktop", CSIDL_COMMON_DESKTOPDIRECTORY},
    {"AppData", CSIDL_APPDATA},
    {"PrintHood", CSIDL_PRINTHOOD},
    {"Local AppData", CSIDL_LOCAL_APPDATA},
    {"Common Favorites", CSIDL_COMMON_FAVORITES},
    {"Cache", CSIDL_INTERNET_CACHE},
    {"Cookies", CSIDL_COOKIES},
    {"History", CSIDL_HISTORY},
    {"Common AppData", CSIDL_COMMON_APPDATA},
    {"My Pictures", CSIDL_MYPICTURES},
    {"Common Programs", CSIDL_COMMON_PROGRAMS},
    {"Common Templates", CSIDL_COMMON_TEMPLATES},
    {"Common Documents", CSIDL_COMMON_DOCUMENTS},
    {"Common Administrative Tools", CSIDL_COMMON_ADMINTOOLS},
    {"Administrative Tools", CSIDL_ADMINTOOLS},
    {"CommonMusic", CSIDL_COMMON_MUSIC},
    {"CommonPictures", CSIDL_COMMON_PICTURES},
    {"CommonVideo", CSIDL_COMMON_VIDEO},
    {"CD Burning", CSIDL_CDBURN_AREA},
};

const ShellFolder* FindShellFolder(std::string_view name) {
  const auto found =
      std::ranges::find_if(kShortcutDirTable, [&](const ShellFolder& row) { return EqualsNoCase(row.name, name); });
  return found == std::end(kShortcutDirTable) ? nullptr : found;
}

std::optional<std::string> KnownFolderPathByGuid(const BDS& bds, std::string_view text) {
  if (text.starts_with('{')) text.remove_prefix(1);
  if (text.ends_with('}')) text.remove_suffix(1);
  GUID id;
  UniqueTaskMemory<wchar_t> path;
  if (FAILED(IIDFromString((L'{' + Widen(text) + L'}').c_str(), &id)) ||
      FAILED(SHGetKnownFolderPath(id, 0, nullptr, path.Receive()))) {
    return std::nullopt;
  }
  return Narrow(bds, path.Get());
}

std::optional<std::string> CsidlFolderPath(std::string_view name) {
  constexpr int kNoFolder = -1;
  const ShellFolder* row = FindShellFolder(name);
  const int csidl = row ? row->csidl : IsIntegerText(name) ? TextToInt(Trim(name)) : kNoFolder;
  char path[MAX_PATH] = {};
  if (csidl == kNoFolder || FAILED(SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) {
    return std::nullopt;
  }
  return path;
}

std::optional<std::string> ShellFoldersPath(std::string_view name) {
  const ShellFolder* row = FindShellFolder(name);
  const auto value =
      ReadRegistryValue(row && row->IsShared() ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER,
                        L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", Widen(name));
  return value ? std::optional(Narrow(value->Text())) : std::nullopt;
}

void ShortcutDir(Call& call) {
  const auto name = call.Text<char>(1);
  if (name.empty()) return call.Fail(Message::ShortcutDirNameNot);
  auto path = KnownFolderPathByGuid(call.bds, name);
  if (!path) path = CsidlFolderPath(name);
  if (!path) path = ShellFoldersPath(name);
  if (path && call.Int(3) && !Widen(*path).ends_with('\\')) *path += '\\';
  call.Return(path.value_or(""));
}

void DirWindows(Call& call) {
  const std::array queries = {GetWindowsDirectoryW, GetSystemDirectoryW, GetSystemWindowsDirectoryW};
  if (call.Int(1) < 0 || call.Int(1) >= std::ssize(queries)) return call.Fail(Message::DirWindowsInvalidRequest);
  const std::wstring path = QueryText<wchar_t>(queries[call.Int(1)]);
  call.Return(ToUpper(JoinPath(path.empty() ? WindowsDirectory() : path, L"")));
}

const PostingBuiltinGroup kFolderBuiltins = {
    {Keyword::DirWindows, DirWindows},
    {Keyword::ShortcutDir, ShortcutDir},
};

}  // namespace
