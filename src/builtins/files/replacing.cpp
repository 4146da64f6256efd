#include "builtins/files/replacing.h"

#include <cstddef>
#include <cstring>

#include "base/file_io.h"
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

bool IsSameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return std::tie(a.dwVolumeSerialNumber, a.nFileIndexHigh, a.nFileIndexLow) ==
         std::tie(b.dwVolumeSerialNumber, b.nFileIndexHigh, b.nFileIndexLow);
}

// Whether the system refuses to write over the target anyway: a directory or a read-only or hidden file. It is then
// left to `make`, which meets the refusal.
bool IsRefused(const DirectoryEntry& existing, const std::optional<BY_HANDLE_FILE_INFORMATION>& target) {
  constexpr DWORD kRefusedTargets = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;
  return existing.IsDirectory() || (existing.attributes & kRefusedTargets) || !target;
}

bool IsSource(const BY_HANDLE_FILE_INFORMATION& target, const std::wstring& source) {
  const auto from = source.empty() ? std::nullopt : FileIdentity(source);
  return from && IsSameFile(*from, target);
}

// Whether a new file in the target's place would differ from the old one in more than its bytes: other names lead to
// it (links), or it is reached through a reparse point.
bool HasOtherNames(const DirectoryEntry& existing, const BY_HANDLE_FILE_INFORMATION& target) {
  return (existing.attributes & FILE_ATTRIBUTE_REPARSE_POINT) || target.nNumberOfLinks > 1;
}

// Of a name that no directory listed: one with wildcards names no file, and one that opens as no disk file names a
// device, such as NUL. Either is left to `make`.
bool IsNoPlainFile(const std::wstring& name) {
  if (HoldsWildcards(name)) return true;
  const UniqueHandle file(CreateFileW(name.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
  return file && !IsDiskFile(file.Get());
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

// A temporary beside the target. Until it is put in place its handle keeps other copies onto the same target from
// taking it for one that a killed copy left behind: others may read and write it, but not delete it. The handle puts
// it in place.
struct Temporary {
  std::wstring name;
  UniqueHandle hold;

  void Remove() {
    hold.Reset();
    RemoveTemporary(name);
  }
};

// A new, empty file beside the target, or nothing with the system's error.
std::optional<Temporary> MakeTemporary(const std::wstring& folder, std::wstring_view targetName) {
  const std::wstring stem = TemporaryStem(targetName);
  RemoveStaleTemporaries(folder, stem);
  const DWORD start = GetTickCount();
  for (DWORD counter = 0; counter <= 0xFFFF; ++counter) {
    std::wstring name = folder + stem + Widen(Format("%04X", static_cast<unsigned>((start + counter) & 0xFFFF)));
    UniqueHandle hold(CreateFileW(name.c_str(), GENERIC_READ | FILE_WRITE_ATTRIBUTES | DELETE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_NEW, 0, nullptr));
    if (hold) return Temporary{std::move(name), std::move(hold)};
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

constexpr size_t kInPlaceChunkBytes = 1 << 20;

// The name as the system's own calls take it, which names the same file from any current directory.
std::wstring SystemPathName(const std::wstring& name) {
  std::wstring full(GetFullPathNameW(name.c_str(), 0, nullptr, nullptr), L'\0');
  full.resize(GetFullPathNameW(name.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr));
  if (full.starts_with(L"\\\\?\\")) return L"\\??\\" + full.substr(4);
  if (IsUnc(full)) return L"\\??\\UNC\\" + full.substr(2);
  return L"\\??\\" + full;
}

// Gives an open file another name, over a file that has it.
bool RenameOpenFile(HANDLE file, const std::wstring& name) {
  const std::wstring systemName = SystemPathName(name);
  const size_t nameBytes = systemName.size() * sizeof(wchar_t);
  std::vector<char> record(sizeof(FILE_RENAME_INFO) + nameBytes);
  FILE_RENAME_INFO info{};
  info.ReplaceIfExists = TRUE;
  info.FileNameLength = static_cast<DWORD>(nameBytes);
  std::memcpy(record.data(), &info, offsetof(FILE_RENAME_INFO, FileName));
  std::memcpy(record.data() + offsetof(FILE_RENAME_INFO, FileName), systemName.data(), nameBytes);
  return SetFileInformationByHandle(file, FileRenameInfo, record.data(), static_cast<DWORD>(record.size()));
}

// Tries the action again for a moment while another program holds the file in its way, as most such holds are short:
// another copy onto the same target, or a look at its size.
template <class Action>
auto WhileHeldElsewhere(const Action& action) {
  constexpr int kTries = 20;
  constexpr DWORD kPauseMilliseconds = 5;
  for (int tries = 1;; ++tries) {
    auto result = action();
    const DWORD error = GetLastError();
    if (result || tries == kTries || (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION)) return result;
    Sleep(kPauseMilliseconds);
  }
}

// Copies the bytes from `begin` to `end` of one file to the same place in another.
bool CopyRange(HANDLE from, HANDLE to, uint64_t begin, uint64_t end, std::span<char> buffer) {
  if (!SeekTo(from, begin) || !SeekTo(to, begin)) return false;
  for (uint64_t at = begin; at < end;) {
    const auto chunk = ReadChunk(from, buffer.first(static_cast<size_t>(std::min<uint64_t>(buffer.size(), end - at))));
    if (!chunk || chunk->empty() || !WriteAll(to, *chunk)) return false;
    at += chunk->size();
  }
  return true;
}

// Writes the whole file `made` into the target, with its attributes and time of writing, as the only writer: while it
// writes, others may read the target but neither write nor delete it, and where another writes or deletes it already
// nothing is written. The bytes beyond the old end go first, so that a volume without room for them fails, and the old
// end is restored, before an old byte is touched.
bool WriteInPlace(const std::wstring& made, const std::wstring& target) {
  const UniqueHandle from = OpenForReading(made, kShareAll);
  if (!from) return false;
  const UniqueHandle to = WhileHeldElsewhere([&] {
    return UniqueHandle(CreateFileW(target.c_str(), GENERIC_WRITE | FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
  });
  const auto newSize = FileHandleSize(from.Get());
  const auto oldSize = to ? FileHandleSize(to.Get()) : std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  if (!newSize || !oldSize || !GetFileInformationByHandle(from.Get(), &info)) return false;

  std::vector<char> buffer(kInPlaceChunkBytes);
  if (*newSize > *oldSize && !CopyRange(from.Get(), to.Get(), *oldSize, *newSize, buffer)) {
    const LastErrorKeeper keeper;
    if (SeekTo(to.Get(), *oldSize)) SetEndOfFile(to.Get());
    return false;
  }
  if (!CopyRange(from.Get(), to.Get(), 0, std::min(*newSize, *oldSize), buffer) || !SeekTo(to.Get(), *newSize) ||
      !SetEndOfFile(to.Get()) || !FlushFileBuffers(to.Get())) {
    return false;
  }
  SetFileTime(to.Get(), nullptr, nullptr, &info.ftLastWriteTime);
  SetFileAttributesW(target.c_str(), info.dwFileAttributes);
  return true;
}

}  // namespace

bool ReplaceWholeFile(const std::wstring& target, const FileMaker& make, const std::wstring& source) {
  // The search would take a wildcard for a mask, and could find a file that the name does not name.
  const auto existing = HoldsWildcards(target) ? std::nullopt : FindFirstEntry(target);
  const auto identity = existing ? FileIdentity(target) : std::nullopt;
  // Writing a file over itself would cost its bytes.
  if (identity && IsSource(*identity, source)) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return false;
  }
  if (existing ? IsRefused(*existing, identity) : IsNoPlainFile(target)) return make(target);

  // Where no second file can be made beside the old one, writing over it could cost it, so nothing is written.
  const std::wstring folder(SplitPath(target).folder);
  auto temporary = MakeTemporary(folder, existing ? existing->name : SplitPath(target).fileName);
  if (!temporary) return false;
  // A new file gets the owner and access rights of a new file there, which an old one with rights of its own keeps.
  const bool keepsFile =
      existing && (HasOtherNames(*existing, *identity) || SecurityOf(temporary->name) != SecurityOf(target));
  // A new target has no old bytes that a failure could cost, so it need not reach the disk before it is named.
  if (!make(temporary->name) || (existing && !FlushToDisk(temporary->name))) {
    temporary->Remove();
    return false;
  }
  // The name in the directory keeps the case in which the old target was written, and the file, as one written in
  // place would, the time when it was made.
  const std::wstring placed = existing ? folder + existing->name : target;
  const HANDLE held = temporary->hold.Get();
  if (!keepsFile && WhileHeldElsewhere([&] { return RenameOpenFile(held, placed); })) {
    if (existing) SetFileTime(held, &existing->created, nullptr, nullptr);
    return true;
  }
  // The file must keep its identity, or the system keeps it from being replaced, as while another program has it
  // open without leave to delete it. It can still be written, by one writer at a time.
  const bool written = WriteInPlace(temporary->name, placed);
  temporary->Remove();
  return written;
}
