// What the system's dialogs for colours, fonts, files and folders share.
#pragma once

#include <shlobj.h>

#include <optional>
#include <string>
#include <vector>

#include "core/bds.h"

void GreyCloseItem(HWND dialog);

// Keeps the slash of a name as short as a drive's root.
std::wstring WithoutFinalSlash(std::wstring_view folder);

using UniqueIdList = UniqueTaskMemory<ITEMIDLIST>;
// Has the desktop folder parse a path or a shell name.
HRESULT ParseShellName(std::wstring name, UniqueIdList& item);

enum class FileChoice { Save, Open, OpenSeveral, SaveWithoutWarning };

struct FileRequest {
  bool Opens() const { return choice == FileChoice::Open || choice == FileChoice::OpenSeveral; }

  std::wstring title;
  std::wstring folder;
  std::vector<std::wstring> types;  // descriptions and patterns in turn
  std::wstring name;
  FileChoice choice;
};

// The full paths that the user chose in the shell's item dialog; nothing, with the error word set, on Cancel or
// failure.
std::optional<std::vector<std::wstring>> ShellFileDialog(BDS& bds, const FileRequest& request);
