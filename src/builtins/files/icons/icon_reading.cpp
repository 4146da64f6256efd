// Describing the icons of a file, and saving those of a program as an icon file.
#include "base/file_io.h"
#include "base/paths.h"
#include "builtins/files/array_rows.h"
#include "builtins/files/icons/executables.h"
#include "builtins/files/replacing.h"
#include "core/language/call.h"

namespace {

constexpr int kColumns = 4;

// A heading row with the number of images, and a row for each of them.
template <class Entry>
void FillIconTable(BDS& bds, const ArrayBlock& array, size_t firstRow, const std::vector<Entry>& entries) {
  FillCells(bds, array, firstRow * kColumns, entries.size(), "WIDTH", "HEIGHT", "COLOR DEPTH");
  for (size_t row = 1; row <= entries.size(); ++row) {
    const IconShape shape = entries[row - 1].shape;
    FillCells(bds, array, (firstRow + row) * kColumns, row, shape.width, shape.height, shape.bitsPerPixel);
  }
}

// Empty for what is not a readable icon file.
std::vector<IconFileEntry> DescribeIconFile(BDS& bds, CText<wchar_t> name) {
  UniqueHandle handle = OpenForReading(name);
  const auto file = handle ? FileView::Map(bds, std::move(handle)) : std::nullopt;
  bds.ClearError();
  auto entries = file ? IconFileDirectory(file->Bytes()) : std::nullopt;
  if (!entries) return {};
  for (IconFileEntry& entry : *entries) {
    const auto bitmap = RecordAt<BITMAPINFOHEADER>(file->Bytes(), entry.offset);
    if (entry.shape.bitsPerPixel == 0 && bitmap) entry.shape.bitsPerPixel = bitmap->biBitCount;
  }
  return *entries;
}

void IcoIconInfo(Call& call, CText<wchar_t> name) {
  const auto entries = DescribeIconFile(call.bds, name);
  const ArrayBlock* array = CreateMyArray(call.bds, call.Result(), {static_cast<int>(entries.size() + 1), kColumns});
  if (array) FillIconTable(call.bds, *array, 0, entries);
}

// Nothing when a group is damaged.
std::optional<int> LargestGroupSize(BDS& bds, const PeIcons& icons) {
  size_t largest = 0;
  for (int number = 1; number <= icons.GroupCount(); ++number) {
    const auto group = icons.ReadGroup(bds, number);
    if (!group) return std::nullopt;
    largest = std::max(largest, group->entries.size());
  }
  return static_cast<int>(largest);
}

// A file that cannot be examined has no groups.
void ExeIconInfo(Call& call, CText<wchar_t> name) {
  BDS& bds = call.bds;
  const auto exe = OpenExecutable(bds, name, ExeAccess::Read);
  const auto icons = exe && exe->kind == ExeKind::Pe ? PeIcons::Read(bds, *exe) : std::nullopt;
  const auto largest = icons ? LargestGroupSize(bds, *icons) : std::nullopt;
  bds.ClearError();

  const int groups = largest ? icons->GroupCount() : 0;
  const int rows = largest.value_or(0) + 1;
  const ArrayBlock* array = CreateMyArray(bds, call.Result(), {groups + 1, rows, kColumns});
  if (!array) return;
  FillCells(bds, *array, 0, groups);
  for (int number = 1; number <= groups; ++number) {
    if (const auto group = icons->ReadGroup(bds, number))
      FillIconTable(bds, *array, size_t{1} * number * rows, group->entries);
  }
}

void IconInfo(Call& call) {
  enum FileType { kExecutable, kIconFile };
  const std::wstring name = Widen(call.Text<char>(1));
  switch (call.Int(2)) {
    case kExecutable:
      return ExeIconInfo(call, name);
    case kIconFile:
      return IcoIconInfo(call, name);
    default:
      return call.Fail(Message::IconInvalidFiletype);
  }
}

struct IconFileContents {
  std::string directory;
  std::vector<std::string_view> images;
};

std::optional<IconFileContents> AsIconFile(BDS& bds, const PeIcons& icons, const PeIcons::Group& group) {
  IconFileContents contents;
  contents.directory = BytesOf(IconHeader{.count = static_cast<WORD>(group.entries.size())});
  uint64_t offset = sizeof(IconHeader) + group.entries.size() * sizeof(IconFileEntry);
  for (const IconGroupEntry& entry : group.entries) {
    const PeResource* resource = icons.FindImage(group, entry);
    const auto image = resource && resource->bytes ? Slice(*resource->bytes, 0, entry.shape.byteSize) : std::nullopt;
    if (!image || offset > MAXDWORD) return Fail(bds, Message::IconErrorAccessingIconGroupResource);

    IconFileEntry listed = {entry.shape, static_cast<DWORD>(offset)};
    listed.shape.reserved = 0;
    contents.directory += BytesOf(listed);
    contents.images.push_back(*image);
    offset += image->size();
  }
  return contents;
}

// An old file of that name stays when the new one cannot be written whole.
bool SaveIconFile(BDS& bds, CText<wchar_t> name, const IconFileContents& contents) {
  Message failure = Message::IconIcoFileOpenFailed;
  const auto make = [&](const std::wstring& place, HANDLE into) {
    const UniqueHandle opened =
        into ? UniqueHandle()
             : OpenForWriting(place, CREATE_ALWAYS, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    const HANDLE file = into ? into : opened.Get();
    const auto write = [&](std::string_view bytes) { return WriteAll(file, bytes); };
    const bool written = file && write(contents.directory) && std::ranges::all_of(contents.images, write);
    // Where the file was written whole but cannot take the old one's place, the old one could not be opened.
    failure = file && !written ? Message::IconIcoFileWriteFailed : Message::IconIcoFileOpenFailed;
    return written;
  };
  return ReplaceWholeFile(ExpandFullName(name), make) || Fail(bds, failure);
}

void IconExtract(Call& call) {
  BDS& bds = call.bds;
  const std::wstring name = Widen(call.Text<char>(1));
  const int number = call.Int(3);
  if (number <= 0) return call.Fail(Message::IconInvalidIconIndex);
  if (!LocateFile(name)) return call.Fail(Message::IconExeFileNotFound);
  const auto exe = OpenExecutable(bds, name, ExeAccess::Read);
  if (!exe) return;
  if (exe->kind != ExeKind::Pe) return call.Fail(Message::IconUnsupportedExeFile);

  const auto icons = PeIcons::Read(bds, *exe);
  const auto group = icons ? icons->ReadGroup(bds, number) : std::nullopt;
  const auto contents = group ? AsIconFile(bds, *icons, *group) : std::nullopt;
  if (contents && SaveIconFile(bds, Widen(call.Text<char>(2)), *contents)) call.Return(contents->images.size());
}

const BuiltinGroup kIconReadingBuiltins = {
    {Keyword::IconExtract, IconExtract},
    {Keyword::IconInfo, IconInfo},
};

}  // namespace
