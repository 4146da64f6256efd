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

// The name as the system completes it: a device such as NUL, in any folder, becomes `\\.\NUL`.
std::wstring FullPathName(const std::wstring& name) {
  std::wstring full(GetFullPathNameW(name.c_str(), 0, nullptr, nullptr), L'\0');
  full.resize(GetFullPathNameW(name.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr));
  return full;
}

// The name as the system's own calls take it, which names the same file from any current directory.
std::wstring SystemPathName(const std::wstring& name) {
  const std::wstring full = FullPathName(name);
  if (full.starts_with(L"\\\\?\\")) return L"\\??\\" + full.substr(4);
  if (IsUnc(full)) return L"\\??\\UNC\\" + full.substr(2);
  return L"\\??\\" + full;
}

// Whether the name is no file in a directory: one with wildcards names none, and a device is reached by its name.
// Only a name in the device or literal form (`\\.\`, `\\?\`) is opened to tell, as looking up a name that is not
// there costs the system a search of the whole folder.
bool IsNoPlainFile(const std::wstring& name) {
  if (HoldsWildcards(name)) return true;
  const std::wstring full = FullPathName(name);
  if (!full.starts_with(L"\\\\.\\") && !full.starts_with(L"\\\\?\\")) return false;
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

// Deletes the file of the handle, which needs leave to delete it and to write its attributes, also when it is
// read-only.
bool DeleteThroughHandle(HANDLE file) {
  FILE_BASIC_INFO plain{};
  plain.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  FILE_DISPOSITION_INFO gone{TRUE};
  return SetFileInformationByHandle(file, FileBasicInfo, &plain, sizeof plain) &&
         SetFileInformationByHandle(file, FileDispositionInfo, &gone, sizeof gone);
}

// Of the target's name in upper case, so that every spelling of it leads to the same temporaries.
std::wstring TemporaryStem(std::wstring_view targetName) {
  uint32_t hash = 2166136261u;
  for (const wchar_t c : ToUpper(targetName)) hash = (hash ^ c) * 16777619u;
  return L"~orn" + Widen(Format("%08X", hash)) + L".";
}

// Removes a temporary that a killed copy left behind. One that a copy still writes is open without leave to delete
// it, so it cannot be opened here, and stays as it is.
bool RemoveIfUnheld(const std::wstring& name) {
  const UniqueHandle file(
      CreateFileW(name.c_str(), DELETE | FILE_WRITE_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
  return file && DeleteThroughHandle(file.Get());
}

// A temporary beside the target. Until it is put in place its handle, which may read, write and delete it, keeps other
// copies onto the same target from taking it for one that a killed copy left behind: others may read and write it,
// but not delete it. The handle puts it in place.
struct Temporary {
  std::wstring name;
  UniqueHandle hold;

  void Remove() {
    const LastErrorKeeper keeper;
    DeleteThroughHandle(hold.Get());
    hold.Reset();
  }
};

// A new, empty file beside the target, or nothing with the system's error. The numbers are tried from 0000 up, so that
// a leftover of an earlier copy is met where it is most likely, without a search of the folder, which costs the
// system a look at every name in it.
std::optional<Temporary> MakeTemporary(const std::wstring& folder, std::wstring_view targetName) {
  constexpr int kMostRefusals = 4;
  const std::wstring stem = TemporaryStem(targetName);
  int refusals = 0;
  for (unsigned counter = 0; counter <= 0xFFFF; ++counter) {
    const std::wstring name = folder + stem + Widen(Format("%04X", counter));
    for (bool removed = false;; removed = true) {
      UniqueHandle hold(CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_NEW, 0, nullptr));
      if (hold) return Temporary{name, std::move(hold)};
      const DWORD error = GetLastError();
      // A name whose file is being deleted is refused for a moment.
      if (error == ERROR_ACCESS_DENIED && ++refusals < kMostRefusals) break;
      if (error != ERROR_FILE_EXISTS) return std::nullopt;
      if (removed || !RemoveIfUnheld(name)) break;
    }
  }
  return std::nullopt;
}

constexpr size_t kInPlaceChunkBytes = 1 << 20;

// Gives an open file another name, over a file that has it when `replace` allows.
bool RenameOpenFile(HANDLE file, const std::wstring& name, bool replace) {
  const std::wstring systemName = SystemPathName(name);
  const size_t nameBytes = systemName.size() * sizeof(wchar_t);
  std::vector<char> record(sizeof(FILE_RENAME_INFO) + nameBytes);
  FILE_RENAME_INFO info{};
  info.ReplaceIfExists = replace;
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
bool WriteInPlace(HANDLE from, const std::wstring& target) {
  const UniqueHandle to = WhileHeldElsewhere([&] {
    return UniqueHandle(CreateFileW(target.c_str(), GENERIC_WRITE | FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
  });
  const auto newSize = FileHandleSize(from);
  const auto oldSize = to ? FileHandleSize(to.Get()) : std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  if (!newSize || !oldSize || !GetFileInformationByHandle(from, &info)) return false;

  std::vector<char> buffer(kInPlaceChunkBytes);
  if (*newSize > *oldSize && !CopyRange(from, to.Get(), *oldSize, *newSize, buffer)) {
    const LastErrorKeeper keeper;
    if (SeekTo(to.Get(), *oldSize)) SetEndOfFile(to.Get());
    return false;
  }
  if (!CopyRange(from, to.Get(), 0, std::min(*newSize, *oldSize), buffer) || !SeekTo(to.Get(), *newSize) ||
      !SetEndOfFile(to.Get()) || !FlushFileBuffers(to.Get())) {
    return false;
  }
  SetAttributesAndWriteTime(to.Get(), info.dwFileAttributes, info.ftLastWriteTime);
  return true;
}

}  // namespace

bool ReplaceWholeFile(const std::wstring& target, const FileMaker& make, const std::wstring& source) {
  if (IsNoPlainFile(target)) return make(target, nullptr);
  // Where no second file can be made beside an old one, writing over it could cost it, so nothing is written.
  const std::wstring folder(SplitPath(target).folder);
  auto temporary = MakeTemporary(folder, SplitPath(target).fileName);
  const HANDLE held = temporary ? temporary->hold.Get() : nullptr;
  const bool made = temporary && make(temporary->name, held);
  // A new target has no old bytes that a failure could cost, so it need not reach the disk before it is named. Most
  // targets are new, and whether one is comes out of the rename itself: a look for it beforehand would cost another
  // search of the folder.
  if (made && RenameOpenFile(held, target, false)) return true;
  const DWORD error = GetLastError();
  const auto existing = FindFirstEntry(target);
  const auto identity = existing ? FileIdentity(target) : std::nullopt;
  const auto fail = [&](DWORD reason) {
    if (temporary) temporary->Remove();
    SetLastError(reason);
    return false;
  };
  if (!existing) return fail(error);
  // Writing a file over itself would cost its bytes.
  if (identity && IsSource(*identity, source)) return fail(ERROR_SHARING_VIOLATION);
  if (IsRefused(*existing, identity)) {
    if (temporary) temporary->Remove();
    return make(target, nullptr);
  }
  if (!made) return fail(error);

  // A new file gets the owner and access rights of a new file there, which an old one with rights of its own keeps.
  const bool keepsFile = HasOtherNames(*existing, *identity) || SecurityOf(temporary->name) != SecurityOf(target);
  if (!FlushFileBuffers(held)) return fail(GetLastError());
  // The name in the directory keeps the case in which the old target was written, and the file, as one written in
  // place would, the time when it was made.
  const std::wstring placed = folder + existing->name;
  if (!keepsFile && WhileHeldElsewhere([&] { return RenameOpenFile(held, placed, true); })) {
    SetFileTime(held, &existing->created, nullptr, nullptr);
    return true;
  }
  // The file must keep its identity, or the system keeps it from being replaced, as while another program has it
  // open without leave to delete it. It can still be written, by one writer at a time.
  const bool written = WriteInPlace(held, placed);
  temporary->Remove();
  return written;
}
