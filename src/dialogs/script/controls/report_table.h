// A list view in report mode, as a table of texts. Rows and columns count from 0.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <optional>
#include <span>
#include <string>

class ReportTable {
 public:
  static constexpr size_t kMaxCellLength = 2049;

  explicit ReportTable(HWND window) : window_(window) {}

  int Rows() const { return ListView_GetItemCount(window_); }
  std::wstring Cell(int row, int column = 0) const;
  // Cells beyond the last column are left out.
  bool InsertRow(int row, std::span<const std::wstring> cells) const;
  // Moves the rows so that `order[n]` becomes row n.
  bool Reorder(std::span<const int> order) const;

  bool IsSelected(int row) const { return ListView_GetItemState(window_, row, LVIS_SELECTED); }
  bool IsChecked(int row) const;
  void SetState(int row, UINT mask, UINT state) const;

  // A row's reference is its first cell, once more, behind a tab, for each earlier row that has the same.
  std::wstring Reference(int row) const;
  std::optional<int> FindRow(std::wstring_view reference) const;

  int Columns() const { return Header_GetItemCount(ListView_GetHeader(window_)); }
  // Without a width the column gets the control's own.
  bool AddColumn(std::wstring heading, std::optional<int> width = {}) const;
  std::wstring Heading(int column) const;
  void SetHeading(int column, std::wstring heading) const;
  // 0 is left, 1 centred and 2 right.
  int Alignment(int column) const;
  void SetAlignment(int column, int alignment) const;

 private:
  template <class Record>
  LRESULT Send(UINT message, int index, Record& record) const {
    return SendMessageW(window_, message, index, reinterpret_cast<LPARAM>(&record));
  }

  HWND window_;
};
