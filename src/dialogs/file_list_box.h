// The file list of a dialog, with the edit box for its name or mask and the static text for its directory. Browsing
// changes the current directory.
#pragma once

#include <optional>
#include <string>

#include "core/bds.h"

struct FileListBox {
  // The formats differ in who lists the files and in when the dialog may close.
  enum class Format { Template, Version5, Version6 };
  // What the user has chosen when the dialog is about to close.
  struct Choice {
    std::optional<std::wstring> value;  // for the list's variable
    bool mayClose = false;
  };
  static constexpr const wchar_t* kAllFiles = L"*.*";

  // Lists the files of `newMask`, which may hold a path, or all files when that is empty or cannot be listed.
  void Start(BDS& bds, std::wstring_view newMask);
  // Follows a click or a double click in the list.
  void Select(BDS& bds, bool doubleClick);
  Choice Choose(BDS& bds);

  Format format = Format::Version6;
  HWND list = nullptr;
  HWND nameBox = nullptr;        // optional
  HWND directoryText = nullptr;  // optional
  std::wstring mask = kAllFiles;
  std::wstring lastMask = kAllFiles;  // a name box that holds anything else has been given a new mask

 private:
  bool Fill(BDS& bds, std::wstring_view pattern) const;
  void Refill(BDS& bds, std::wstring_view pattern) const;
  void ApplyTypedMask(BDS& bds, const std::wstring& typed);
  Choice ChooseSelection(BDS& bds) const;
};
