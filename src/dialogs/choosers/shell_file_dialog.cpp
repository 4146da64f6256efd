// The shell's item dialog, for the flags 100 to 103 of AskFileName.
#include "automation/com_errors.h"
#include "base/com_apartment.h"
#include "base/com_ptr.h"
#include "base/paths.h"
#include "builtins/files/directories.h"
#include "dialogs/choosers/chooser.h"

namespace {

using Paths = std::vector<std::wstring>;

// Notes the folder that the user was in last. It lives on the stack, so its references are not counted.
class CShellDlgEvents final : public IFileDialogEvents {
 public:
  // The pointer is handed out without counting a reference, which matches the fixed results of
  // AddRef and Release. An unknown interface gets a null pointer as well as the error.
  STDMETHODIMP QueryInterface(REFIID id, void** object) override {
    if (!object) return E_POINTER;
    *object = id == IID_IUnknown || id == __uuidof(IFileDialogEvents) ? this : nullptr;
    return *object ? S_OK : E_NOINTERFACE;
  }
  // The result never reaches 0, so no caller takes the object for finished. It must therefore
  // outlive its registration, which Show ends before it returns.
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }

  STDMETHODIMP OnFolderChange(IFileDialog* dialog) override {
    ComPtr<IShellItem> item;
    UniqueTaskMemory<wchar_t> path;
    if (SUCCEEDED(dialog->GetFolder(item.Receive())) &&
        SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, path.Receive()))) {
      // Replaces the path noted before. A folder without a file system path, such as a virtual
      // one, does not get here, so the last real folder is kept.
      folder = std::move(path);
    }
    return S_OK;
  }
  // E_NOTIMPL here and below leaves the decision to the dialog, which goes on with its default
  // behaviour.
  STDMETHODIMP OnFileOk(IFileDialog*) override { return E_NOTIMPL; }
  STDMETHODIMP OnFolderChanging(IFileDialog*, IShellItem*) override { return E_NOTIMPL; }
  STDMETHODIMP OnSelectionChange(IFileDialog*) override { return E_NOTIMPL; }
  STDMETHODIMP OnShareViolation(IFileDialog*, IShellItem*, FDE_SHAREVIOLATION_RESPONSE*) override { return E_NOTIMPL; }
  STDMETHODIMP OnTypeChange(IFileDialog*) override { return E_NOTIMPL; }
  STDMETHODIMP OnOverwrite(IFileDialog*, IShellItem*, FDE_OVERWRITE_RESPONSE*) override { return E_NOTIMPL; }

  UniqueTaskMemory<wchar_t> folder;
};

// Each step is false, with the error word set, when it fails.
class CShellDlg {
 public:
  // The steps must run in the order SetInitialFolder, Show, GetResults, since each uses what the
  // one before has stored. The request is held by reference and must outlive this object.
  CShellDlg(BDS& bds, const FileRequest& request) : bds_(bds), request_(request) {}

  // A folder that does not exist gives way to the current directory.
  bool SetInitialFolder() {
    UniqueIdList list;
    HRESULT status = ParseShellName(request_.folder, list);
    // Only a missing file or path leads to the fallback; other failures, such as denied access, go
    // on to Check and are reported.
    if (status == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) || status == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)) {
      status = ParseShellName(CurrentDirectory(), list);
    }
    if (SUCCEEDED(status)) status = SHCreateItemFromIDList(list.Get(), __uuidof(IShellItem), folder_.ReceiveVoid());
    return Check(status, "CShellDlg::SetInitialFolder");
  }

  bool Show() {
    if (!Create()) return Fail(bds_, Message::AskFileNameDialogBoxCreationError);
    DWORD cookie = 0;
    // A failed registration is tolerated. No folder is noted then, and the current directory is
    // simply left as it is.
    const bool advised = SUCCEEDED(dialog_->Advise(&events_, &cookie));
    const HRESULT status = dialog_->Show(bds_.host.window);
    if (advised) dialog_->Unadvise(cookie);
    // Tested before Check, which would report the user's cancel as a COM error.
    if (status == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return Fail(bds_, Message::Cancel);
    if (!Check(status, "CShellDlg::Show") || !Check(FetchResults(), "CShellDlg::Show")) return false;
    // The directory changes last, once the results are in hand, so a cancelled dialog does not
    // reach this change.
    return !events_.folder || DirChange(bds_, events_.folder.Get());
  }

  bool GetResults(Paths& paths) {
    // A save dialog has exactly one result and no array to ask, so the count starts at 1.
    DWORD count = 1;
    HRESULT status = opened_ ? opened_->GetCount(&count) : S_OK;
    for (DWORD index = 0; SUCCEEDED(status) && index < count; ++index) {
      // For a save dialog this is already the result. For an open dialog it is null until
      // GetItemAt fills it.
      ComPtr<IShellItem> item = saved_;
      UniqueTaskMemory<wchar_t> path;
      if (opened_) status = opened_->GetItemAt(index, item.Receive());
      if (SUCCEEDED(status)) status = item->GetDisplayName(SIGDN_FILESYSPATH, path.Receive());
      if (SUCCEEDED(status)) paths.emplace_back(path.Get());
    }
    return Check(status, "CShellDlg::GetResults");
  }

 private:
  bool Check(HRESULT status, const char* operation) { return SUCCEEDED(status) || FailCom(bds_, status, operation); }

  bool Create() {
    std::vector<COMDLG_FILTERSPEC> filters;
    // The types come in pairs of description and mask. AskFileName has refused an odd number, so
    // `at + 1` stays within the list.
    for (size_t at = 0; at < request_.types.size(); at += 2) {
      filters.push_back({request_.types[at].c_str(), request_.types[at + 1].c_str()});
    }
    FILEOPENDIALOGOPTIONS options = 0;
    // The chain stops at the first failure, and creation must come first as the rest use the
    // dialog. SetFolder opens the dialog in the given folder even if the system remembers another
    // from last time. The options are read before they are set, so that the dialog's defaults
    // survive.
    return SUCCEEDED(CoCreateInstance(request_.Opens() ? CLSID_FileOpenDialog : CLSID_FileSaveDialog, nullptr,
                                      CLSCTX_SERVER, __uuidof(IFileDialog), dialog_.ReceiveVoid())) &&
           SUCCEEDED(dialog_->SetTitle(request_.title.c_str())) &&
           SUCCEEDED(dialog_->SetFileName(request_.name.c_str())) && SUCCEEDED(dialog_->SetFolder(folder_.Get())) &&
           (filters.empty() || SUCCEEDED(dialog_->SetFileTypes(static_cast<UINT>(filters.size()), filters.data()))) &&
           SUCCEEDED(dialog_->GetOptions(&options)) && SUCCEEDED(dialog_->SetOptions(WithOwnOptions(options)));
  }

  FILEOPENDIALOGOPTIONS WithOwnOptions(FILEOPENDIALOGOPTIONS options) const {
    options |= request_.Opens() ? FOS_PATHMUSTEXIST | FOS_FILEMUSTEXIST : FOS_NOREADONLYRETURN | FOS_OVERWRITEPROMPT;
    if (request_.choice == FileChoice::OpenSeveral) options |= FOS_ALLOWMULTISELECT;
    // Removing the bit is necessary even without the line above, because a save dialog has the
    // overwrite prompt on by default.
    if (request_.choice == FileChoice::SaveWithoutWarning) options &= ~FOS_OVERWRITEPROMPT;
    return options;
  }

  HRESULT FetchResults() {
    if (!request_.Opens()) return dialog_->GetResult(saved_.Receive());
    // Only IFileOpenDialog can give several results. It serves for a single file too, which then
    // comes as an array of one.
    const auto openDialog = ComPtr<IFileOpenDialog>::Query(dialog_.Get());
    return openDialog ? openDialog->GetResults(opened_.Receive()) : E_NOINTERFACE;
  }

  BDS& bds_;
  const FileRequest& request_;
  CShellDlgEvents events_;
  ComPtr<IShellItem> folder_;
  ComPtr<IFileDialog> dialog_;
  ComPtr<IShellItem> saved_;
  ComPtr<IShellItemArray> opened_;
};

}  // namespace

std::optional<Paths> ShellFileDialog(BDS& bds, const FileRequest& request) {
  // Must precede the dialog object, whose COM pointers have to be released before the apartment is
  // left.
  const ComApartment apartment;
  if (!apartment) return Fail(bds, Message::ShortcutCoInitializeFailed);
  CShellDlg dialog(bds, request);
  Paths paths;
  // A failure part of the way through GetResults may leave some paths in the list; they are
  // dropped with it.
  if (!dialog.SetInitialFolder() || !dialog.Show() || !dialog.GetResults(paths)) return std::nullopt;
  return paths;
}
