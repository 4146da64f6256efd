// The sizes of files and of directory trees.
#include "builtins/files/sizes.h"

#include "base/file_io.h"
#include "base/number_text.h"
#include "base/paths.h"
#include "builtins/files/directory_entries.h"
#include "builtins/files/disks.h"
#include "builtins/files/file_list.h"
#include "core/language/call.h"

namespace {

constexpr int kTextFormat = 1;
constexpr uint64_t kLargestIntegerSize = 2147483645;

uint64_t ListedFileSize(CText<wchar_t> name) {
  const auto entry = FindFirstEntry(name);
  return entry ? entry->size : 0;
}

template <uint64_t SizeOf(CText<wchar_t>)>
void FileSize(Call& call) {
  uint64_t total = 0;
  ProcessFileList(call.bds, call.Text<wchar_t>(1), {.skipMissing = true}, [&](const std::wstring& name) {
    total += SizeOf(name);
    return true;
  });
  call.Return(SizeValue(call.bds, total, call.Int(2)));
}

uint64_t ClusterSize(const std::wstring& directory) {
  const std::wstring full = ExpandFullName(directory);
  const auto geometry = HasDrive(full) ? QueryDisk(DriveRoot(full[0])) : std::nullopt;
  return geometry ? geometry->ClusterBytes() : 0;
}

// Each file counts as a whole number of units. The limit on the path also ends a circle of directory links.
uint64_t TreeSize(const std::wstring& directory, uint64_t unit) {
  if (directory.size() >= MAX_PATH) return 0;
  uint64_t total = 0;
  for (const DirectoryEntry& entry : FindEntries(JoinPath(directory, L"*.*"))) {
    if (!entry.IsDirectory()) {
      total += (entry.size + unit - 1) / unit * unit;
    } else if (!entry.IsDots()) {
      total += TreeSize(JoinPath(directory, entry.name), unit);
    }
  }
  return total;
}

void DirSize(Call& call) {
  const std::wstring directory(call.Text<wchar_t>(1));
  const bool wholeClusters = call.Int(2) & 1;
  if (!DirectoryExists(directory)) return call.Fail(Message::DirSizeDirectoryNotFound);
  const uint64_t unit = std::max<uint64_t>(wholeClusters ? ClusterSize(directory) : 0, 1);
  call.Return(SizeValue(call.bds, TreeSize(directory, unit), call.Int(3)));
}

const BuiltinGroup kSizeBuiltins = {
    {Keyword::DirSize, DirSize},
    {Keyword::FileSize, FileSize<ReadableFileSize>},
    {Keyword::FileSizeEx, FileSize<ListedFileSize>},
};

}  // namespace

uint64_t ReadableFileSize(CText<wchar_t> name) {
  const UniqueHandle file = OpenForReading(name);
  return file ? FileHandleSize(file.Get()).value_or(0) : 0;
}

Value SizeValue(BDS& bds, uint64_t bytes, int format) {
  if (format == kTextFormat) return MakeValue(bds, IntToText(bytes));
  return bytes <= kLargestIntegerSize ? MakeValue(bds, bytes) : MakeValue(bds, static_cast<double>(bytes));
}
