#include "dialogs/choosers/chooser.h"

#include "base/com_ptr.h"
#include "base/paths.h"

void GreyCloseItem(HWND dialog) { EnableMenuItem(GetSystemMenu(dialog, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED); }

std::wstring WithoutFinalSlash(std::wstring_view folder) {
  constexpr size_t kRootLength = 3;
  if (folder.size() > kRootLength && IsSlash(folder.back())) folder.remove_suffix(1);
  return std::wstring(folder);
}

HRESULT ParseShellName(std::wstring name, UniqueIdList& item) {
  ComPtr<IShellFolder> desktop;
  const HRESULT status = SHGetDesktopFolder(desktop.Receive());
  if (FAILED(status)) return status;
  return desktop->ParseDisplayName(nullptr, nullptr, name.data(), nullptr, item.Receive(), nullptr);
}
