#include "builtins/files/file_list.h"

#include "base/paths.h"
#include "builtins/files/directory_entries.h"
#include "builtins/files/masks.h"

namespace {

constexpr size_t kMaxItemLength = 279;

bool ExpandMask(BDS& bds, const std::wstring& mask, FileListRules rules, const FileItemCallback& callback) {
  if (rules.refuseWildcards) return Fail(bds, Message::FileNameParsingDoesNotAllowWildcards);
  const std::vector<DirectoryEntry> entries = FindEntries(mask);
  if (entries.empty()) return rules.skipMissing || Fail(bds, Message::FileListProcessingNoMatch);

  // Script code can run during a callback and change the current directory, so the names are settled first.
  const std::wstring folder(SplitPath(mask).folder);
  std::vector<std::wstring> names;
  for (const DirectoryEntry& entry : entries) {
    if (!entry.IsDirectory() && MatchFileMask(bds, entry.name, mask))
      names.push_back(ExpandFoundName(folder + entry.name));
  }
  return std::ranges::all_of(names, std::cref(callback));
}

bool ExpandFileItem(BDS& bds, const std::wstring& item, FileListRules rules, const FileItemCallback& callback) {
  if (item.size() > kMaxItemLength) return Fail(bds, Message::UnrecognizableItem);
  if (HoldsWildcards(item)) return ExpandMask(bds, item, rules, callback);
  const std::wstring name = ExpandFullName(item);
  return (rules.skipMissing && !LocateFile(name)) || callback(name);
}

}  // namespace

std::vector<std::wstring> SplitFileList(const BDS& bds, std::wstring_view list) {
  const wchar_t separators[] = {'\t', '|', bds.settings.fileListDelimiterWide, 0};
  std::vector<std::wstring> items;
  for (size_t start = 0, end = 0; (start = list.find_first_not_of(separators, end)) != list.npos;) {
    end = list.find_first_of(separators, start);
    items.emplace_back(list.substr(start, end - start));
  }
  return items;
}

bool ProcessFileList(BDS& bds, std::wstring_view list, FileListRules rules, const FileItemCallback& callback) {
  return std::ranges::all_of(SplitFileList(bds, list),
                             [&](const std::wstring& item) { return ExpandFileItem(bds, item, rules, callback); });
}
