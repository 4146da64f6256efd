// REPORTVIEW: a list with columns, which exchanges its rows with scripts as arrays.
#include <list>
#include <numeric>
#include <ranges>

#include "automation/safe_arrays.h"
#include "automation/variant_values.h"
#include "base/item_list.h"
#include "base/number_text.h"
#include "builtins/data/array_files.h"
#include "core/diagnostics/message_texts.h"
#include "core/language/comparison.h"
#include "core/values/arrays.h"
#include "core/values/conversion.h"
#include "core/values/variables.h"
#include "dialogs/script/controls/report_table.h"
#include "dialogs/script/requests.h"

namespace {

constexpr int kMinColumnWidth = 50;
constexpr int kAllRows = -1;

using Row = std::vector<std::wstring>;

bool IsAnyArray(const ValueCell& value) { return Is(value, ORN_ARRAY) || HoldsSafeArray(value); }
int ColumnsOf(const ArrayBlock& array) { return array.dimensions == 2 ? static_cast<int>(array.sizes[1]) : 1; }

class ReportView : public Control {
 public:
  using Control::Control;

  bool Create() override {
    constexpr DWORD kStyle = WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS;
    if (!LoadCommonControls(ICC_LISTVIEW_CLASSES)) return false;
    if (!CreateChild(kStyle | GroupStyle(), WS_EX_CLIENTEDGE, Widen(bds, name))) return false;
    ApplyExtendedStyles();
    text.empty() ? FillFromVariable() : void(FillFromCsvFile(text));
    ApplyColors();
    if (popup) Subclass(window);  // only then, since it slows every message down
    return !bds.Failed();
  }

  bool Store() override {
    Value rows(bds);
    if (ToArray(rows, [&](int row) { return Table().IsSelected(row); })) WriteValue(std::move(rows));
    return true;
  }

  bool Get(const PropertyRequest& request) override {
    const ReportTable table = Table();
    switch (request.property) {
      case Property::Items:
        ToArray(request.result, [](int) { return true; });
        return true;
      case Property::Selection:
        ToArray(request.result, [&](int row) { return table.IsSelected(row); });
        return true;
      case Property::CheckedRows:
        ToArray(request.result, [&](int row) { return table.IsChecked(row); });
        return true;
      case Property::RowsByText:
        if (RequireTextArgument(request)) GetRowsByText(request);
        return true;
      case Property::Checked: {
        const auto row = RequireTextArgument(request) ? table.FindRow(request.Text()) : std::nullopt;
        return request.Answer(row && table.IsChecked(*row) ? "1" : "0");
      }
      case Property::Headings:
        return request.Answer(JoinItems<wchar_t>(Headings(), L"\t"));
      case Property::ColumnWidths:
        return request.Answer(ListColumns([&](int at) { return PixelsToUnitsX(ListView_GetColumnWidth(window, at)); }));
      case Property::ColumnAlignments:
        return request.Answer(ListColumns([&](int at) { return table.Alignment(at); }));
      case Property::RefuseEdit:
        return request.Answer(refuseEdit_);
      default:
        return Control::Get(request);
    }
  }

  bool Set(const PropertyRequest& request) override {
    Value& given = *request.argument;
    switch (request.property) {
      case Property::Items:
        return request.Answer(IsAnyArray(given) ? FillFromArray(given)
                                                : RequireTextArgument(request) && FillFromCsvFile(request.Text()));
      case Property::AddItem:
        return request.Answer(IsAnyArray(given) ? AddRowsFromArray(given)
                                                : RequireTextArgument(request) && AddRowText(request.Text()));
      case Property::Checked:
        return request.Answer(ToggleCheck(request.Text()));
      case Property::Selection:
        return request.Answer(ToggleSelection(request.Text()));
      case Property::FirstVisible: {
        const auto row = Table().FindRow(request.Text());
        return request.Answer(row && ListView_EnsureVisible(window, *row, FALSE));
      }
      case Property::RemoveItem:
        return request.Answer(RemoveRows(request.Text()));
      case Property::Headings:
        return request.Answer(SetHeadings(request.Text()));
      case Property::ColumnWidths:
      case Property::ColumnAlignments:
        SetColumnList(request);
        return true;
      case Property::AddColumn:
        return request.Answer(Table().AddColumn(std::wstring(request.Text())) ||
                              Report(Message::DialogControlRefusedAcceptValues));
      case Property::DeleteColumn:
        return request.Answer(DeleteColumn(request.Int()));
      case Property::RefuseEdit:
        return request.Answer(std::exchange(refuseEdit_, request.Int() != 0));
      default:
        return Control::Set(request);
    }
  }

  LRESULT OnNotify(NMHDR& header) override {
    const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
    if (header.code == LVN_ITEMCHANGED) OnItemChanged(change);
    if (header.code == NM_DBLCLK) RaiseForRow(DialogEvent::RowDoubleClick, change.iItem);
    if (header.code == LVN_COLUMNCLICK) OnColumnClick(change.iSubItem);
    return header.code == LVN_ENDLABELEDITW && OnLabelEdited(reinterpret_cast<const NMLVDISPINFOW&>(header).item);
  }

 private:
  ReportTable Table() const { return ReportTable(window); }
  bool Report(Message error) const { return DialogErrorReport(bds, error, name); }

  bool RequireTextArgument(const PropertyRequest& request) const {
    if (!request.argument)
      return DialogErrorReport(bds, Message::WrongArgumentCount, MessageText(Message::HintMissingParenthesis));
    return ValueToStringW(bds, *request.argument) ||
           ReportBadValue(bds, Message::NotConvertibleToUnicode, *request.argument);
  }

  // ---- Looks ----

  void ApplyExtendedStyles() const {
    ListView_SetExtendedListViewStyle(window, (Has(kGridLines) ? LVS_EX_GRIDLINES : 0) |
                                                  (Has(kFullRowSelection) ? LVS_EX_FULLROWSELECT : 0) |
                                                  (Has(kCheckBoxes) ? LVS_EX_CHECKBOXES : 0));
  }

  void ApplyStyle(uint32_t changed) override {
    Control::ApplyStyle(changed);
    if (changed & (kGridLines | kFullRowSelection | kCheckBoxes)) ApplyExtendedStyles();
    if (changed & (kAscending | kDescending)) inOrder_ = false;
  }

  void ApplyColors() override {
    const COLORREF back = backColor == kNoColor ? GetSysColor(COLOR_WINDOW) : backColor;
    Send(LVM_SETBKCOLOR, 0, LPARAM{back});
    Send(LVM_SETTEXTBKCOLOR, 0, LPARAM{back});
    Send(LVM_SETTEXTCOLOR, 0, LPARAM{textColor == kNoColor ? GetSysColor(COLOR_WINDOWTEXT) : textColor});
    Repaint();
  }

  // Turning redrawing on again would show a hidden window.
  auto SuspendRedrawing() const {
    const bool suspends = !Has(kHidden);
    if (suspends) Send(WM_SETREDRAW, FALSE);
    return Finally([this, suspends] {
      if (suspends) Send(WM_SETREDRAW, TRUE);
      InvalidateRect(window, nullptr, TRUE);
    });
  }

  // ---- Filling ----

  void FillFromVariable() {
    if (variable.empty()) return;
    const VariableRecord* record = FindVariable(bds, variable);
    const bool hasValue = record && HasValue(record->cell);
    Value source(bds);
    if (hasValue && !source.CopyFrom(record->cell)) return;
    if (hasValue && !IsAnyArray(source)) return void(Report(Message::ArrayDataInaccessible));
    if (hasValue && (!::Is(source, ORN_ARRAY) || ArrayOf(source).cellCount > 0)) return void(FillFromArray(source));

    MakeColumns(Row(1));
    for (const std::wstring& line :
         Row{L"Error:", Widen(bds, variable), L"not defined or", L"not an array with elements."}) {
      Table().InsertRow(Table().Rows(), {&line, 1});
    }
    if (!hasValue && CreateMyArray(bds, source, {})) WriteValue(std::move(source));
  }

  bool FillFromCsvFile(CText<wchar_t> file) {
    Value rows(bds);
    return ArrayFileGetCsv(bds, rows, file) ? FillFromArray(rows) : Report(bds.error);
  }

  const ArrayBlock* RequireTable(Value& source) const {
    if (HoldsSafeArray(source) && !VariantToArray(bds, source)) return DialogErrorReport(bds, bds.error, name);
    const ArrayBlock& array = ArrayOf(source);
    if (array.cellCount == 0) return DialogErrorReport(bds, Message::ArrayDataInaccessible, name);
    if (array.dimensions > 2) return DialogErrorReport(bds, Message::ArrayDimensionCount, name);
    return &array;
  }

  std::optional<Row> ReadRow(const ArrayBlock& array, size_t index) const {
    Row row;
    Value copy(bds);
    for (const ValueCell& cell : Cells(array).subspan(index * ColumnsOf(array), ColumnsOf(array))) {
      if (HasValue(cell) && !(copy.CopyFrom(cell) && ValueToStringW(bds, copy))) {
        return DialogErrorReport(bds, Message::ArrayElementCannotConvertedUnicode, name);
      }
      row.emplace_back(HasValue(cell) ? copy.Text<wchar_t>() : L"");
      if (row.back().size() > ReportTable::kMaxCellLength) return DialogErrorReport(bds, Message::WordTooLong, name);
    }
    return row;
  }

  // The tab-delimited fields of a row or of the headings.
  std::optional<Row> SplitRow(std::wstring_view line) const {
    Row row;
    for (const std::wstring_view field : SplitItems(line, L"\t")) {
      if (field.size() >= ReportTable::kMaxCellLength) return DialogErrorReport(bds, Message::WordTooLong, name);
      row.emplace_back(field);
    }
    if (row.empty()) row.emplace_back();
    return row;
  }

  bool MakeColumns(const Row& headings) const {
    for (int column = Table().Columns(); column > 0; --column) ListView_DeleteColumn(window, column - 1);
    const int width = (place.width - GetSystemMetrics(SM_CXVSCROLL)) / static_cast<int>(headings.size());
    const auto add = [&](const std::wstring& heading) {
      return Table().AddColumn(heading, std::max(width, kMinColumnWidth));
    };
    return std::ranges::all_of(headings, add) || Report(Message::DialogControlRefusedAcceptValues);
  }

  bool FillFromArray(Value& source) {
    const ArrayBlock* array = RequireTable(source);
    if (!array) return false;
    const auto redrawing = SuspendRedrawing();
    ListView_DeleteAllItems(window);
    sortColumn_ = 0;
    if (Has(kHeadingsIn) || ColumnsOf(*array) != Table().Columns()) {
      const auto headings = Has(kHeadingsIn) ? ReadRow(*array, 0) : Row(ColumnsOf(*array));
      if (!headings || !MakeColumns(*headings)) return false;
    }
    return AppendRows(*array, Has(kHeadingsIn));
  }

  bool AddRowsFromArray(Value& source) {
    const ArrayBlock* array = RequireTable(source);
    const auto redrawing = SuspendRedrawing();
    return array && AppendRows(*array, 0);
  }

  bool AppendRows(const ArrayBlock& array, size_t first) {
    inOrder_ = false;
    for (size_t index = first; index < array.sizes[0]; ++index) {
      const auto row = ReadRow(array, index);
      if (!row) return false;
      if (!Table().InsertRow(Table().Rows(), *row)) return Report(Message::DialogControlRefusedAcceptValues);
    }
    return SortByColumn(sortColumn_);
  }

  bool AddRowText(std::wstring_view line) {
    const auto row = SplitRow(line);
    if (!row) return false;
    if (!Table().InsertRow(inOrder_ ? SortedPlace(*row) : Table().Rows(), *row)) {
      return DialogErrorReport(bds, Message::DialogControlRefusedAcceptValues, Narrow(bds, line));
    }
    return inOrder_ || SortByColumn(sortColumn_);
  }

  // ---- Sorting ----

  bool ComesBefore(const Value& a, const Value& b) const {
    const int order = OrderValues(bds, a, b, Compare::ForOrder).value_or(0);
    return Has(kAscending) ? order < 0 : order > 0;
  }

  // Does nothing without a sorting style.
  bool SortByColumn(int column) {
    if (!Has(kAscending | kDescending)) return true;
    // A list sorts stably, and safely even though numbers and texts together have no consistent order.
    std::list<int> order(Table().Rows());
    std::iota(order.begin(), order.end(), 0);
    std::vector<Value> keys;
    for (const int row : order) keys.push_back(MakeValue(bds, Table().Cell(row, column)));
    order.sort([&](int a, int b) { return ComesBefore(keys[a], keys[b]); });
    if (!Table().Reorder(std::vector(order.begin(), order.end()))) return Report(Message::DialogColumnSortFailed);
    sortColumn_ = column;
    inOrder_ = true;
    return true;
  }

  // Where sorting would put a new last row.
  int SortedPlace(Row row) const {
    row.resize(sortColumn_ + 1);
    const Value key = MakeValue(bds, sortColumn_ == 0 ? TrimRight<wchar_t>(row.back()) : row.back());
    const auto rows = std::views::iota(0, Table().Rows());
    const auto staysAbove = [&](int at) { return !ComesBefore(key, MakeValue(bds, Table().Cell(at, sortColumn_))); };
    return static_cast<int>(std::partition_point(rows.begin(), rows.end(), staysAbove) - rows.begin());
  }

  // ---- Rows ----

  template <class Wanted>
  bool ToArray(Value& result, Wanted wanted) const {
    const ReportTable table = Table();
    std::vector<int> rows;
    for (int row = 0, count = table.Rows(); row < count; ++row) {
      if (wanted(row)) rows.push_back(row);
    }
    if (rows.empty()) return CreateMyArray(bds, result, {});
    const int columns = std::max(table.Columns(), 1);
    const int height = static_cast<int>(rows.size()) + Has(kHeadingsOut);
    const ArrayBlock* array = CreateMyArray(bds, result, {height, columns > 1 ? columns : 0});
    if (!array) return Report(bds.error);
    ValueCell* cell = array->cells;
    for (int at = 0; Has(kHeadingsOut) && at < columns; ++at)
      StoreValue(bds, *cell++, MakeValue(bds, table.Heading(at)));
    for (const int row : rows) {
      for (int at = 0; at < columns; ++at) StoreValue(bds, *cell++, MakeValue(bds, table.Cell(row, at)));
    }
    return true;
  }

  void GetRowsByText(const PropertyRequest& request) const {
    std::unordered_set<std::wstring> texts;
    for (const std::wstring_view wanted : SplitItems<wchar_t>(request.Text(), L"\t")) texts.insert(ToUpper(wanted));
    ToArray(request.result, [&](int row) { return texts.contains(ToUpper(Table().Cell(row))); });
  }

  // Answers the new state.
  bool ToggleCheck(std::wstring_view reference) const {
    const auto row = Has(kCheckBoxes) ? Table().FindRow(reference) : std::nullopt;
    if (row) Table().SetState(*row, LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(Table().IsChecked(*row) ? 1 : 2));
    return row && Table().IsChecked(*row);
  }

  bool ToggleSelection(std::wstring_view reference) const {
    if (reference.empty()) {
      const bool any = ListView_GetSelectedCount(window) > 0;
      Table().SetState(kAllRows, LVIS_SELECTED, 0);
      return any;
    }
    const auto row = Table().FindRow(reference);
    if (row) Table().SetState(*row, LVIS_SELECTED, Table().IsSelected(*row) ? 0 : LVIS_SELECTED);
    return row.has_value();
  }

  bool RemoveRows(std::wstring_view reference) const {
    if (reference.empty()) return Table().Rows() > 0 && ListView_DeleteAllItems(window);
    const auto row = Table().FindRow(reference);
    return row && ListView_DeleteItem(window, *row);
  }

  // ---- Columns ----

  Row Headings() const {
    Row headings;
    for (int column = 0; column < Table().Columns(); ++column) headings.push_back(Table().Heading(column));
    return headings;
  }

  bool SetHeadings(std::wstring_view line) const {
    const auto headings = SplitRow(line);
    if (!headings) return false;
    const int count = static_cast<int>(headings->size());
    for (int at = 0; at < std::min(count, Table().Columns()); ++at) Table().SetHeading(at, (*headings)[at]);
    return count <= Table().Columns();
  }

  template <class Measure>
  std::string ListColumns(Measure measure) const {
    std::vector<std::string> numbers;
    for (int column = 0; column < Table().Columns(); ++column) numbers.push_back(IntToText(measure(column)));
    return JoinItems<char>(numbers, " ");
  }

  void SetColumnList(const PropertyRequest& request) const {
    const NumberList list(Narrow(bds, request.Text()), Table().Columns());
    for (int column = 0; const int entry : list.numbers) {
      if (request.property == Property::ColumnAlignments) {
        Table().SetAlignment(column++, entry);
      } else {
        const bool automatic = entry == LVSCW_AUTOSIZE || entry == LVSCW_AUTOSIZE_USEHEADER;
        Send(LVM_SETCOLUMNWIDTH, column++, automatic ? entry : UnitsToPixelsX(entry));
      }
    }
    InvalidateRect(window, nullptr, TRUE);
    if (list.malformed) Report(Message::DialogExpectingNumericValueParameter);
  }

  // Counted from 1. The first column stays.
  bool DeleteColumn(int ordinal) {
    if (ordinal < 2 || ordinal > Table().Columns())
      return ReportNumber(bds, Message::DialogInvalidColumnNumber, ordinal);
    const int column = ordinal - 1;
    if (column == sortColumn_) inOrder_ = false;
    sortColumn_ = column == sortColumn_ ? 0 : sortColumn_ - (column < sortColumn_);
    return ListView_DeleteColumn(window, column);
  }

  // ---- Events ----

  // A reference costs a walk over the rows, so it is made only for a procedure that will see it.
  void RaiseForRow(DialogEvent event, int row) {
    if (dialog.Wants(event)) dialog.Raise(event, this, MakeValue(bds, Table().Reference(row)));
  }

  void OnItemChanged(const NMLISTVIEW& change) {
    if (!(change.uChanged & LVIF_STATE)) return;
    const bool toggled =
        (change.uNewState & LVIS_STATEIMAGEMASK) && ((change.uNewState ^ change.uOldState) & LVIS_STATEIMAGEMASK);
    if ((change.uNewState & ~change.uOldState & LVIS_SELECTED) && dialog.IsEnabled(DialogEvent::RowSelect)) {
      RaiseForRow(DialogEvent::RowSelect, change.iItem);
    } else if (toggled && Has(kCheckBoxes)) {
      RaiseForRow(DialogEvent::RowCheck, change.iItem);
    }
  }

  void OnColumnClick(int column) {
    if (dialog.Raise(DialogEvent::ColumnClick, this, MakeValue(bds, column + 1)) != Outcome::Closing)
      SortByColumn(column);
  }

  // Whether the new label stays. A cancelled edit has none.
  bool OnLabelEdited(const LVITEMW& item) {
    if (item.pszText) {
      dialog.Raise(DialogEvent::LabelEdit, this, MakeValue(bds, TrimRight<wchar_t>(item.pszText)));
    } else {
      RaiseForRow(DialogEvent::LabelEdit, item.iItem);
    }
    inOrder_ = false;
    return !std::exchange(refuseEdit_, false);
  }

  int sortColumn_ = 0;
  bool inOrder_ = false;  // the rows are sorted by that column, so a new one can go straight to its place
  bool refuseEdit_ = false;
};

}  // namespace

constinit ControlFactory& MakeReportView = MakeControl<ReportView>;
