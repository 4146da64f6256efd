/*
 * Fills a dialog's list with files, subdirectories and drives, and turns what the user clicks or
 * types into a new listing or a final answer. Start makes the first listing, Select follows
 * clicks, and Choose decides whether the dialog may close. The current directory is shared state:
 * listing a pattern with a path moves there, and later bare names and masks are relative to it.
 * `mask` is what the next listing uses, while `lastMask` lets Choose see whether the name box has
 * been edited.
 */
#include "dialogs/file_list_box.h"

#include "base/paths.h"
#include "builtins/files/directories.h"
#include "builtins/files/directory_entries.h"
#include "builtins/files/masks.h"
#include "builtins/files/path_names.h"
#include "core/diagnostics/controls.h"
#include "dialogs/list_control.h"

namespace {

constexpr size_t kPathCapacity = 2050;
constexpr UINT kListing = DDL_DIRECTORY | DDL_DRIVES;

struct Selection {
  std::wstring text;  // a directory ends with a backslash, a drive with a colon
  bool isDirectory;
};

Selection DlgFileListSelect(HWND list) {
  wchar_t text[kPathCapacity] = {};
  // The system removes the list's decoration: "[Sub]" comes back as "Sub\" and "[-c-]" as "c:",
  // both with a true result. A mask can then be appended directly.
  const bool isDirectory = DlgDirSelectExW(GetParent(list), text, kPathCapacity, GetDlgCtrlID(list));
  return {text, isDirectory};
}

void AddEntries(const BDS& bds, const ListControl& items, const std::wstring& mask) {
  const auto isShown = [&](const DirectoryEntry& entry) {
    return bds.settings.fileListShowHidden || !(entry.attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  };
  for (const DirectoryEntry& entry : FindEntries(mask)) {
    if (entry.IsDirectory() || !isShown(entry)) continue;
    // The system's search also matches short 8.3 names, so names are matched again here, except
    // with a mask that takes every file.
    if (MaskMatchesAll(mask) || MatchFileMask(bds, entry.name, mask)) items.Add(entry.name);
  }
  // Directories come from a second search for all files; a mask such as *.txt would otherwise hide
  // them.
  for (const DirectoryEntry& entry : FindEntries(FileListBox::kAllFiles)) {
    if (entry.IsDirectory() && !entry.IsDots() && isShown(entry)) items.Add(L"[" + entry.name + L"]");
  }
  const std::wstring directory = CurrentDirectory();
  // A root such as "C:\" has three characters and a drive, and no parent to offer.
  if (directory.size() != 3 || !HasDrive(directory)) items.Add(L"[..]");
  for (wchar_t letter = 'a'; letter <= 'z'; ++letter) {
    const UINT type = GetDriveTypeW(DriveRoot(letter).c_str());
    if (type != DRIVE_UNKNOWN && type != DRIVE_NO_ROOT_DIR) items.Append(std::wstring(L"[-") + letter + L"-]");
  }
}

void ShowText(HWND control, const std::wstring& text) {
  if (control) SetWindowTextW(control, text.c_str());
}

}  // namespace

// DlgDirList goes to the directory of the pattern and leaves the bare mask in its buffer.
bool FileListBox::Fill(BDS& bds, std::wstring_view pattern) const {
  const HWND dialog = GetParent(list);
  std::wstring buffer(pattern);
  // DlgDirListW writes into the buffer, so it works on a copy with spare room.
  buffer.resize(pattern.size() + MAX_PATH);
  if (format == Format::Template) {
    // Here the system fills the list and the directory text itself. Without a directory text the
    // identifier is 0, which tells it to show none.
    return DlgDirListW(dialog, buffer.data(), GetDlgCtrlID(list), GetDlgCtrlID(directoryText), kListing);
  }
  // With 0 for both controls the system fills nothing; the call serves to change the directory and
  // to split off the mask. AddEntries then depends on the new current directory, so it must come
  // after.
  const bool listed = DlgDirListW(dialog, buffer.data(), 0, 0, kListing | DDL_READONLY | DDL_ARCHIVE);
  const ListControl items(list);
  items.Clear();
  AddEntries(bds, items, buffer.c_str());
  if (directoryText) {
    const std::wstring directory = CurrentDirectory();
    ShowText(directoryText, LongFileName(directory).value_or(directory));
  }
  return listed;
}

void FileListBox::Refill(BDS& bds, std::wstring_view pattern) const {
  ShowText(nameBox, mask);
  Fill(bds, pattern);
}

void FileListBox::Start(BDS& bds, std::wstring_view newMask) {
  if (!newMask.empty() && Fill(bds, newMask)) {
    // The path has been followed, and would be wrong after the next change of directory.
    const std::wstring_view name = SplitPath(newMask).fileName;
    // A starting name without wildcards would list little or nothing after a change of directory,
    // so all files are used instead.
    mask = HoldsWildcards(name) ? name : kAllFiles;
  } else {
    mask = lastMask = kAllFiles;
    Refill(bds, mask);
  }
}

void FileListBox::Select(BDS& bds, bool doubleClick) {
  const auto [text, isDirectory] = DlgFileListSelect(list);
  // With the mask *.txt, a double click on "[Sub]" lists "Sub\*.txt". A single click only shows
  // that text in the name box.
  if (isDirectory && doubleClick) return Refill(bds, text + mask);
  ShowText(nameBox, isDirectory ? text + mask : text);
}

void FileListBox::ApplyTypedMask(BDS& bds, const std::wstring& typed) {
  // "C:\Docs\*.txt" leaves "*.txt". If there is no separator, npos + 1 wraps to 0 and the whole
  // text is kept.
  mask = typed.substr(typed.find_last_of(L"/:\\") + 1);
  std::erase(mask, L' ');
  if (mask.empty()) mask = kAllFiles;
  lastMask = format == Format::Template ? typed : mask;
  Refill(bds, typed.empty() ? mask : typed);
}

FileListBox::Choice FileListBox::ChooseSelection(BDS& bds) const {
  const auto [text, isDirectory] = DlgFileListSelect(list);
  // A chosen directory is entered instead of being returned, and `mayClose` stays false so that
  // the dialog remains open.
  if (isDirectory) {
    Refill(bds, text + mask);
    return {format == Format::Version6 ? std::nullopt : std::optional(text + mask)};
  }
  if (!text.empty() && LocateFile(text)) return {text, true};
  return {L"NOFILESELECTED", !bds.settings.fileListStayOpen};
}

FileListBox::Choice FileListBox::Choose(BDS& bds) {
  if (!nameBox) return ChooseSelection(bds);
  const std::wstring typed = WindowText(nameBox);
  // A typed name without wildcards is the answer as it stands, whether or not such a file exists.
  if (!typed.empty() && !HoldsWildcards(typed)) {
    DirChange(bds, CurrentDirectory());
    return {typed, true};
  }
  // When the dialog is to stay open, an empty box leads to a new listing rather than to the
  // selection, and so does a mask except in version 6. Otherwise an empty box or an unchanged mask
  // means that the list decides. If "*.txt" replaces "*.*", the files are listed anew and the
  // dialog stays.
  const bool insists = bds.settings.fileListStayOpen && (typed.empty() || format != Format::Version6);
  if (!insists && (typed.empty() || typed == lastMask)) return ChooseSelection(bds);
  ApplyTypedMask(bds, typed);
  return {};
}
