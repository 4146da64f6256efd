#include "builtins/files/replacing.h"

#include "base/owners.h"
#include "base/paths.h"
#include "builtins/files/directory_entries.h"

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::optional<BY_HANDLE_FILE_INFORMATION> FileIdentity(const std::wstring& name) {
  const UniqueHandle file(CreateFileW(name.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  if (!file || !GetFileInformationByHandle(file.Get(), &info)) return std::nullopt;
  return info;
}

// Whether a new file in the target's place would differ from writing into it: because the system refuses the target
// anyway (read-only, hidden, or the source itself), or because other names lead to it (links).
bool NeedsWritingInPlace(const DirectoryEntry& existing, const std::wstring& target, const std::wstring& source) {
  constexpr DWORD kSpecialTargets = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_REPARSE_POINT;
  if (existing.IsDirectory() || (existing.attributes & kSpecialTargets)) return true;
  const auto to = FileIdentity(target);
  if (!to || to->nNumberOfLinks > 1) return true;
  const auto from = source.empty() ? std::nullopt : FileIdentity(source);
  return from && std::tie(from->dwVolumeSerialNumber, from->nFileIndexHigh, from->nFileIndexLow) ==
                     std::tie(to->dwVolumeSerialNumber, to->nFileIndexHigh, to->nFileIndexLow);
}

// The owner, group and access list; nothing when they cannot be read.
std::optional<std::string> SecurityOf(const std::wstring& name) {
  constexpr SECURITY_INFORMATION kParts =
      OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
  DWORD size = 0;
  GetFileSecurityW(name.c_str(), kParts, nullptr, 0, &size);
  std::string descriptor(size, '\0');
  if (size == 0 || !GetFileSecurityW(name.c_str(), kParts, descriptor.data(), size, &size)) return std::nullopt;
  return descriptor;
}

void RemoveTemporary(const std::wstring& name) {
  const LastErrorKeeper keeper;
  SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(name.c_str());
}

}  // namespace

bool ReplaceWholeFile(const std::wstring& target, const FileMaker& make, WhenVolumeIsFull full,
                      const std::wstring& source) {
  // The search would take a wildcard for a mask, and could find a file that the name does not name.
  const auto existing = HoldsWildcards(target) ? std::nullopt : FindFirstEntry(target);
  if (!existing || NeedsWritingInPlace(*existing, target, source)) return make(target);

  const std::wstring folder(SplitPath(target).folder);
  std::wstring temporary(folder.size() + MAX_PATH, L'\0');
  if (!GetTempFileNameW(folder.empty() ? L"." : folder.c_str(), L"orn", 0, temporary.data())) return make(target);
  temporary.resize(temporary.find(L'\0'));
  // A new file gets the owner and access rights of a new file there, which an old one with rights of its own keeps.
  if (SecurityOf(temporary) != SecurityOf(target)) {
    RemoveTemporary(temporary);
    return make(target);
  }
  if (!make(temporary)) {
    const DWORD error = GetLastError();
    RemoveTemporary(temporary);
    const bool isFull = error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL;
    return isFull && full == WhenVolumeIsFull::WriteInPlace && make(target);
  }
  // The name in the directory keeps the case in which the old target was written, and the file, as one written in
  // place would, the time when it was made.
  const std::wstring placed = folder + existing->name;
  if (MoveFileExW(temporary.c_str(), placed.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    const UniqueHandle file(
        CreateFileW(placed.c_str(), FILE_WRITE_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
    if (file) SetFileTime(file.Get(), &existing->created, nullptr, nullptr);
    return true;
  }
  RemoveTemporary(temporary);
  return make(target);
}
