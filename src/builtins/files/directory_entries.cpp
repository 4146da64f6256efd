#include "builtins/files/directory_entries.h"

#include "base/owners.h"

namespace {

DirectoryEntry EntryOf(const WIN32_FIND_DATAW& found) {
  return {.name = found.cFileName,
          .attributes = found.dwFileAttributes,
          .size = uint64_t{found.nFileSizeHigh} << 32 | found.nFileSizeLow,
          .created = found.ftCreationTime,
          .written = found.ftLastWriteTime,
          .accessed = found.ftLastAccessTime};
}

}  // namespace

std::vector<DirectoryEntry> FindEntries(CText<wchar_t> mask) {
  std::vector<DirectoryEntry> entries;
  WIN32_FIND_DATAW found;
  const UniqueFind search(FindFirstFileW(mask.c_str(), &found));
  for (bool more = static_cast<bool>(search); more; more = FindNextFileW(search.Get(), &found)) {
    entries.push_back(EntryOf(found));
  }
  return entries;
}

std::optional<DirectoryEntry> FindFirstEntry(CText<wchar_t> mask) {
  WIN32_FIND_DATAW found;
  if (!UniqueFind(FindFirstFileW(mask.c_str(), &found))) return std::nullopt;
  return EntryOf(found);
}
