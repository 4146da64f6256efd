#include "dialogs/script/controls/report_table.h"

#include "base/item_list.h"

namespace {

constexpr int kAlignments[] = {LVCFMT_LEFT, LVCFMT_CENTER, LVCFMT_RIGHT};
constexpr int kCellCapacity = ReportTable::kMaxCellLength + 1;

int CALLBACK CompareRanks(LPARAM first, LPARAM second, LPARAM) { return static_cast<int>(first - second); }

}  // namespace

std::wstring ReportTable::Cell(int row, int column) const {
  wchar_t text[kCellCapacity];
  text[0] = 0;
  LVITEMW item{.iSubItem = column, .pszText = text, .cchTextMax = kCellCapacity};
  if (row >= 0) Send(LVM_GETITEMTEXTW, row, item);
  return item.pszText;
}

bool ReportTable::InsertRow(int row, std::span<const std::wstring> cells) const {
  std::wstring text(TrimRight<wchar_t>(cells.front()));
  LVITEMW item{.mask = LVIF_TEXT, .iItem = row, .pszText = text.data()};
  if (Send(LVM_INSERTITEMW, 0, item) < 0) return false;
  const int count = std::min(Columns(), static_cast<int>(cells.size()));
  for (item.iSubItem = 1; item.iSubItem < count; ++item.iSubItem) {
    text = cells[item.iSubItem];
    item.pszText = text.data();
    if (!Send(LVM_SETITEMTEXTW, row, item)) return false;
  }
  return true;
}

bool ReportTable::Reorder(std::span<const int> order) const {
  for (LPARAM rank = 0; const int row : order) {
    LVITEMW item{.mask = LVIF_PARAM, .iItem = row, .lParam = rank++};
    Send(LVM_SETITEMW, 0, item);
  }
  return ListView_SortItems(window_, CompareRanks, 0);
}

bool ReportTable::IsChecked(int row) const {
  return (ListView_GetExtendedListViewStyle(window_) & LVS_EX_CHECKBOXES) &&
         ListView_GetItemState(window_, row, LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
}

void ReportTable::SetState(int row, UINT mask, UINT state) const {
  LVITEMW item{.state = state, .stateMask = mask};
  Send(LVM_SETITEMSTATE, row, item);
}

std::wstring ReportTable::Reference(int row) const {
  const std::wstring text = Cell(row);
  std::wstring reference = text;
  for (int earlier = 0; earlier < row; ++earlier) {
    if (EqualsNoCase(Cell(earlier), text)) reference += L"\t" + text;
  }
  return reference;
}

std::optional<int> ReportTable::FindRow(std::wstring_view reference) const {
  auto parts = SplitItems(reference, L"\t");
  if (parts.empty()) parts.emplace_back();
  const int count = Rows();
  int row = -1;
  for (const std::wstring_view part : parts) {
    do {
      if (++row == count) return std::nullopt;
    } while (!EqualsNoCase(Cell(row), Truncated(part, kMaxCellLength)));
  }
  return row;
}

bool ReportTable::AddColumn(std::wstring heading, std::optional<int> width) const {
  LVCOLUMNW column{
      .mask = LVCF_FMT | LVCF_TEXT, .fmt = LVCFMT_LEFT, .cx = width.value_or(0), .pszText = heading.data()};
  if (width) column.mask |= LVCF_WIDTH;
  return Send(LVM_INSERTCOLUMNW, Columns(), column) >= 0;
}

std::wstring ReportTable::Heading(int column) const {
  wchar_t text[kCellCapacity] = {};
  LVCOLUMNW record{.mask = LVCF_TEXT, .pszText = text, .cchTextMax = kCellCapacity};
  Send(LVM_GETCOLUMNW, column, record);
  return text;
}

void ReportTable::SetHeading(int column, std::wstring heading) const {
  LVCOLUMNW record{.mask = LVCF_TEXT, .pszText = heading.data()};
  Send(LVM_SETCOLUMNW, column, record);
}

int ReportTable::Alignment(int column) const {
  LVCOLUMNW record{.mask = LVCF_FMT};
  Send(LVM_GETCOLUMNW, column, record);
  const int format = record.fmt & LVCFMT_JUSTIFYMASK;
  return format == LVCFMT_CENTER ? 1 : format == LVCFMT_RIGHT ? 2 : 0;
}

void ReportTable::SetAlignment(int column, int alignment) const {
  const bool known = static_cast<size_t>(alignment) < std::size(kAlignments);
  LVCOLUMNW record{.mask = LVCF_FMT, .fmt = known ? kAlignments[alignment] : LVCFMT_LEFT};
  Send(LVM_SETCOLUMNW, column, record);
}
