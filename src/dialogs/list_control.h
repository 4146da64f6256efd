// List boxes and combo boxes, through one interface.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "base/text.h"

// The items of a tab-delimited text. A final tab starts no item.
std::vector<std::wstring> TabItems(std::wstring_view text);

class ListControl {
 public:
  enum class Kind { ListBox, ComboBox };
  static constexpr int kNone = -1;

  explicit ListControl(HWND window, Kind kind = Kind::ListBox) : window_(window), combo_(kind == Kind::ComboBox) {}

  int Count() const { return Send(LB_GETCOUNT, CB_GETCOUNT); }
  // Empty for an index that has no item.
  std::wstring Item(int index) const;
  std::wstring AllItems() const;
  // Without regard to case; kNone when no item has this text.
  int Find(CText<wchar_t> text) const;

  void Clear() const { Send(LB_RESETCONTENT, CB_RESETCONTENT); }
  // Both give the item's index, which is negative when it was refused. Only Add keeps a sorted list in order.
  int Add(CText<wchar_t> text) const;
  int Append(CText<wchar_t> text) const;
  bool Remove(int index) const { return Send(LB_DELETESTRING, CB_DELETESTRING, index) >= 0; }
  // Replaces the items by those of a tab-delimited text, in its order.
  bool Fill(std::wstring_view text) const;
  // The three items that a list shows for a variable without a value.
  void FillWithUndefined(std::wstring_view variable) const;

  int Current() const { return Send(LB_GETCURSEL, CB_GETCURSEL); }
  void SetCurrent(int index) const { Send(LB_SETCURSEL, CB_SETCURSEL, index); }
  bool IsMultiSelect() const;
  // Nothing when the list does not deliver what it has counted.
  std::optional<std::wstring> SelectedItems(std::wstring_view delimiter = L"\t") const;
  // Selects those of the tab-delimited items that are there, or in a single-selection list the first of them. The
  // empty text clears the selection. True when an item was found.
  bool SelectItems(std::wstring_view text) const;

 private:
  int Send(UINT forList, UINT forCombo, int number = 0, const void* data = nullptr) const;

  HWND window_;
  bool combo_;
};
