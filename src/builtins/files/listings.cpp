// Listing the files or directories that masks select, as a text or as an array.
#include "base/number_text.h"
#include "base/paths.h"
#include "builtins/files/array_rows.h"
#include "builtins/files/attributes.h"
#include "builtins/files/file_list.h"
#include "builtins/files/file_times.h"
#include "builtins/files/masks.h"
#include "core/hooks.h"
#include "core/language/call.h"
#include "core/values/conversion.h"

namespace {

enum class Select { Files, Directories };
enum class Naming { Bare, FullPath };

bool IsListed(const BDS& bds, const DirectoryEntry& entry, Select kind) {
  const bool concealed = entry.attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  return entry.IsDirectory() == (kind == Select::Directories) && !entry.IsDots() &&
         (!concealed || bds.settings.fileListShowHidden);
}

// With a backslash at its end.
std::wstring FolderOfMask(std::wstring_view mask) {
  const std::wstring_view written = SplitPath(mask).folder;
  const std::wstring folder = written.empty() ? CurrentDirectory() : ExpandFullName(written);
  return folder.ends_with('\\') ? folder : folder + L'\\';
}

std::vector<DirectoryEntry> ListEntries(const BDS& bds, std::wstring_view masks, Select kind, Naming naming) {
  std::vector<DirectoryEntry> listed;
  for (const std::wstring& mask : SplitFileList(bds, masks)) {
    const std::wstring folder = naming == Naming::FullPath ? FolderOfMask(mask) : L"";
    for (DirectoryEntry& entry : FindEntries(mask)) {
      if (!IsListed(bds, entry, kind) || !MatchFileMask(bds, entry.name, mask)) continue;
      entry.name.insert(0, folder);
      listed.push_back(std::move(entry));
    }
  }
  return listed;
}

// A host with a file list of its own, such as the user's selection, answers for the empty mask.
void ItemizeThroughHost(Call& call, Select kind, Naming naming) {
  BDS& bds = call.bds;
  Value answer(bds);
  if (const auto id = bds.names.FindHostId(naming == Naming::FullPath ? "itemizenull2" : "itemizenull")) {
    if (!CallExtenderFunction(bds, *id, answer, {kind == Select::Directories ? "1" : "0", "", "", "", ""})) return;
    ValueToStringW(bds, answer);
    bds.ClearError();
  }
  call.Return(answer.Text<wchar_t>());
}

template <Select Kind, Naming Names>
void Itemize(Call& call) {
  const auto masks = RequireText<wchar_t>(call.bds, call.Arg(1));
  if (!masks) return;
  if (masks->empty()) return ItemizeThroughHost(call, Kind, Names);

  std::wstring list;
  for (const DirectoryEntry& entry : ListEntries(call.bds, *masks, Kind, Names)) {
    if (!list.empty()) list += call.bds.settings.fileListDelimiterWide;
    list += entry.name;
  }
  call.Return(list);
}

enum InfoOption { kLargeSizesAsText = 1, kFullPaths = 2 };

Value SizeCell(BDS& bds, uint64_t bytes, int options) {
  if (bytes <= INT32_MAX) return MakeValue(bds, bytes);
  return options & kLargeSizesAsText ? MakeValue(bds, IntToText(bytes)) : MakeValue(bds, static_cast<double>(bytes));
}

template <Select Kind>
void InfoToArray(Call& call) {
  constexpr int kColumns = 7;
  BDS& bds = call.bds;
  const auto masks = RequireText<wchar_t>(bds, call.Arg(1));
  const int options = call.Int(2);
  if (!masks) return;

  const auto entries = ListEntries(bds, *masks, Kind, options & kFullPaths ? Naming::FullPath : Naming::Bare);
  const ArrayBlock* array = CreateMyArray(bds, call.Result(), {static_cast<int>(entries.size() + 1), kColumns});
  if (!array) return;

  uint64_t total = 0;
  for (size_t row = 1; const DirectoryEntry& entry : entries) {
    FillCells(bds, *array, row++ * kColumns, entry.name, SizeCell(bds, entry.size, options),
              FormatFileTimeYmdHms(bds, entry.written), FormatFileTimeYmdHms(bds, entry.accessed),
              FormatFileTimeYmdHms(bds, entry.created), AttributeLetters(entry.attributes), entry.attributes);
    total += entry.size;
  }
  FillCells(bds, *array, 0, entries.size(), SizeCell(bds, total, options), 0, 0, 0, 0, 0);
}

const BuiltinGroup kListingBuiltins = {
    {Keyword::DirInfoToArray, InfoToArray<Select::Directories>},
    {Keyword::DirItemize, Itemize<Select::Directories, Naming::Bare>},
    {Keyword::FileInfoToArray, InfoToArray<Select::Files>},
    {Keyword::FileItemize, Itemize<Select::Files, Naming::Bare>},
    {Keyword::FileItemPath, Itemize<Select::Files, Naming::FullPath>},
};

}  // namespace
