// AskFileName, and the classic one of its two dialogs.
#include <windows.h>
// after windows.h
#include <commdlg.h>

#include "base/item_list.h"
#include "base/paths.h"
#include "builtins/files/directories.h"
#include "core/diagnostics/boxes.h"
#include "core/diagnostics/modal.h"
#include "core/language/call.h"
#include "dialogs/choosers/chooser.h"

namespace {

// A flag of 102 is choice 2 in the shell's dialog, and a plain 2 is the same choice in the classic
// one.
constexpr int kShellDialogFlags = 100;  // added to a FileChoice
constexpr size_t kMaxTitle = 1280;
constexpr size_t kNameCapacity = 2048;

// The answer is split at terminators by SelectedPaths, a layout that several files have only with
// OFN_EXPLORER. Once a hook is installed, the dialog can be resized only if OFN_ENABLESIZING asks
// for it.
constexpr DWORD kEveryDialog = OFN_ENABLESIZING | OFN_EXPLORER | OFN_ENABLEHOOK | OFN_HIDEREADONLY;
constexpr DWORD kExistingFile = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
// By FileChoice.
constexpr DWORD kChoiceFlags[] = {OFN_OVERWRITEPROMPT, kExistingFile, kExistingFile | OFN_ALLOWMULTISELECT, 0};

using Paths = std::vector<std::wstring>;

// With an Explorer-style dialog the hook gets a child window, so the dialog itself is the parent.
// CDN_INITDONE comes after the controls are arranged, when the size to centre is final. Returning
// 0 leaves the message to the default handling.
UINT_PTR CALLBACK AskFileNameHook(HWND hook, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == CDN_INITDONE) {
    CenterWindowOnScreen(GetParent(hook));
  }
  return 0;
}

// `names` holds the proposed name, and then the answer.
bool ShowClassicDialog(const BDS& bds, const FileRequest& request, std::wstring& names) {
  std::wstring filter;
  // The fields "Text" and "*.txt" become "Text\0*.txt\0\0": a terminator after each field, and one
  // more to end the list.
  for (const std::wstring& field : request.types) filter.append(field).push_back(L'\0');
  filter.push_back(L'\0');
  names.resize(kNameCapacity + 1);  // the spare terminator ends a list that fills the buffer
  OPENFILENAMEW dialog{.lStructSize = sizeof dialog,
                       .hwndOwner = bds.host.window,
                       .lpstrFilter = filter.c_str(),
                       .nFilterIndex = 1,
                       .lpstrFile = names.data(),
                       .nMaxFile = kNameCapacity,
                       .lpstrInitialDir = request.folder.c_str(),
                       .lpstrTitle = request.title.c_str(),
                       .Flags = kEveryDialog | kChoiceFlags[static_cast<int>(request.choice)],
                       .lpfnHook = AskFileNameHook};
  // False means either that the user cancelled or that the call failed; the caller tells them
  // apart with CommDlgExtendedError.
  return request.Opens() ? GetOpenFileNameW(&dialog) : GetSaveFileNameW(&dialog);
}

// One file comes as its full path; several come as their folder and then their names.
std::optional<Paths> SelectedPaths(BDS& bds, const std::wstring& names) {
  Paths paths;
  // From "C:\Docs\0a.txt\0b.txt\0\0" this takes three strings and stops at the empty one.
  for (const wchar_t* name = names.c_str(); *name; name += paths.back().size() + 1) paths.emplace_back(name);
  if (paths.size() < 2) return paths;
  // The names that follow the folder are bare, so it must be the current directory before they are
  // expanded.
  if (!DirChange(bds, paths.front())) return std::nullopt;
  paths.erase(paths.begin());
  for (std::wstring& path : paths) path = ExpandFullName(path);
  return paths;
}

std::optional<Paths> ClassicFileDialog(BDS& bds, const FileRequest& request) {
  const bool several = request.choice == FileChoice::OpenSeveral;
  std::wstring proposal = request.name;
  for (bool proposalRefused = false;;) {
    std::wstring names = proposal;
    // The buffer is longer than the name in it, so a single path is cut at its first terminator.
    if (ShowClassicDialog(bds, request, names)) return several ? SelectedPaths(bds, names) : Paths{names.c_str()};
    const DWORD reason = CommDlgExtendedError();
    if (reason == 0) return Fail(bds, Message::Cancel);
    // The user may try again after a bad name, but a proposal that the system refuses would fail for ever.
    const bool unchanged = proposal == names.c_str();
    // A refused name that differs from the proposal just brings the dialog back. The first refusal
    // of the unchanged proposal sets the mark and empties the proposal for the next round; the
    // second ends the loop. The mark is touched only when the name is unchanged, because && stops
    // before the exchange otherwise.
    if (!several || reason != FNERR_INVALIDFILENAME || (unchanged && std::exchange(proposalRefused, true))) {
      return Fail(bds, Message::AskFileNameDialogBoxCreationError);
    }
    if (unchanged) proposal.clear();
  }
}

void AskFileName(Call& call) {
  BDS& bds = call.bds;
  const auto folder = call.Text<wchar_t>(2);
  auto types = SplitItems<wchar_t>(call.Text<wchar_t>(3), L"|");
  const bool shell = call.Int(5) >= kShellDialogFlags;
  // The result is unsigned, so a negative flag becomes a huge number and the one comparison below
  // refuses it along with 4 or 104.
  const unsigned choice = call.Int(5) - (shell ? kShellDialogFlags : 0);
  if (choice >= std::size(kChoiceFlags)) return call.Fail(Message::AskFileNameInvalidFlag);
  // A list that ends in "|" would otherwise have an empty last field and fail the test for pairs
  // of description and mask.
  if (!types.empty() && types.back().empty()) types.pop_back();
  if (types.size() % 2 != 0) return call.Fail(Message::AskFileNameInvalidFileTypes);

  // The name is cut to 2047 characters, so that it and its terminator fit the 2048 that the
  // classic dialog is told of.
  const FileRequest request{.title = std::wstring(Truncated(call.Text<wchar_t>(1), kMaxTitle)),
                            .folder = WithoutFinalSlash(folder.empty() ? CurrentDirectory() : std::wstring(folder)),
                            .types = {types.begin(), types.end()},
                            .name = std::wstring(Truncated(call.Text<wchar_t>(4), kNameCapacity - 1)),
                            .choice = static_cast<FileChoice>(choice)};
  if (NoOneToAnswer(bds, KeywordIdentifier(call.Id()), request.title)) return call.Fail(Message::Cancel);
  const ModalScope modal(bds, shell ? nullptr : "SystemQuestion");
  const auto paths = shell ? ShellFileDialog(bds, request) : ClassicFileDialog(bds, request);
  // The delimiter setting is a single character without a terminator, hence the explicit length of
  // 1. Without paths nothing is returned here, as the dialog function has already reported the
  // failure.
  if (paths) call.Return(JoinItems<wchar_t>(*paths, {&bds.settings.fileListDelimiterWide, 1}));
}

const PostingBuiltinGroup kFileNameBuiltins = {{Keyword::AskFileName, AskFileName}};

}  // namespace
