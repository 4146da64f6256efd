#include "builtins/files/replacing.h"

#include "base/owners.h"
#include "base/paths.h"
#include "base/text.h"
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

// Of the target's name in upper case, so that every spelling of it leads to the same temporaries.
std::wstring TemporaryStem(std::wstring_view targetName) {
  uint32_t hash = 2166136261u;
  for (const wchar_t c : ToUpper(targetName)) hash = (hash ^ c) * 16777619u;
  return L"~orn" + Widen(Format("%08X", hash)) + L".";
}

bool IsTemporaryOf(std::wstring_view name, std::wstring_view stem) {
  constexpr size_t kCounterDigits = 4;
  return name.size() == stem.size() + kCounterDigits && StartsWithNoCase(name, stem) &&
         std::ranges::all_of(name.substr(stem.size()), [](wchar_t c) { return iswxdigit(c); });
}

// A temporary that a copy still writes is open without leave to delete it, and stays.
void RemoveStaleTemporaries(const std::wstring& folder, std::wstring_view stem) {
  WIN32_FIND_DATAW found;
  const UniqueFind search(FindFirstFileW((folder + std::wstring(stem) + L"*").c_str(), &found));
  if (!search) return;
  do {
    if (IsTemporaryOf(found.cFileName, stem)) RemoveTemporary(folder + found.cFileName);
  } while (FindNextFileW(search.Get(), &found));
}

// A new, empty file beside the target, or nothing with the system's error.
std::optional<std::wstring> MakeTemporary(const std::wstring& folder, std::wstring_view targetName) {
  const std::wstring stem = TemporaryStem(targetName);
  RemoveStaleTemporaries(folder, stem);
  const DWORD start = GetTickCount();
  for (DWORD counter = 0; counter <= 0xFFFF; ++counter) {
    std::wstring name = folder + stem + Widen(Format("%04X", static_cast<unsigned>((start + counter) & 0xFFFF)));
    const UniqueHandle file(CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    if (file) return name;
    if (GetLastError() != ERROR_FILE_EXISTS) return std::nullopt;
  }
  return std::nullopt;
}

// Whether the file's bytes have reached the disk. A read-only file is opened for writing only meanwhile.
bool FlushToDisk(const std::wstring& name) {
  const DWORD attributes = GetFileAttributesW(name.c_str());
  const bool readOnly = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
  if (readOnly) SetFileAttributesW(name.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  const UniqueHandle file(CreateFileW(name.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
  const bool flushed = file && FlushFileBuffers(file.Get());
  if (readOnly) {
    const LastErrorKeeper keeper;
    SetFileAttributesW(name.c_str(), attributes);
  }
  return flushed;
}

}  // namespace

bool ReplaceWholeFile(const std::wstring& target, const FileMaker& make, const std::wstring& source) {
  // The search would take a wildcard for a mask, and could find a file that the name does not name.
  const auto existing = HoldsWildcards(target) ? std::nullopt : FindFirstEntry(target);
  if (!existing || NeedsWritingInPlace(*existing, target, source)) return make(target);

  // Where no second file can be made beside the old one, writing over it could cost it, so nothing is written.
  const std::wstring folder(SplitPath(target).folder);
  const auto temporary = MakeTemporary(folder, existing->name);
  if (!temporary) return false;
  // A new file gets the owner and access rights of a new file there, which an old one with rights of its own keeps.
  if (SecurityOf(*temporary) != SecurityOf(target)) {
    RemoveTemporary(*temporary);
    return make(target);
  }
  if (!make(*temporary) || !FlushToDisk(*temporary)) {
    RemoveTemporary(*temporary);
    return false;
  }
  // The name in the directory keeps the case in which the old target was written, and the file, as one written in
  // place would, the time when it was made.
  const std::wstring placed = folder + existing->name;
  if (MoveFileExW(temporary->c_str(), placed.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const UniqueHandle file(
        CreateFileW(placed.c_str(), FILE_WRITE_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
    if (file) SetFileTime(file.Get(), &existing->created, nullptr, nullptr);
    return true;
  }
  // The target is kept from being replaced, but may be written. The room of the temporary is free again.
  RemoveTemporary(*temporary);
  return make(target);
}
