#include "dialogs/simple/dialog_template.h"

#include "base/item_list.h"

namespace {

constexpr size_t kMinColumns = 25;
constexpr size_t kMaxColumns = 60;
constexpr size_t kMaxRows = 21;
constexpr size_t kMaxNameLength = 30;
constexpr size_t kBlockSize = 2050;

constexpr std::string_view kMarkers = "#^+$\\";
constexpr FieldType kMarkedTypes[] = {FieldType::EditBox, FieldType::RadioButton, FieldType::CheckBox,
                                      FieldType::VaryText, FieldType::FileList};

using Grid = std::vector<std::string>;

// Ctrl+Z hides the rest of its block.
std::string PlainText(std::string_view bytes) {
  std::string text;
  for (size_t at = 0; at < bytes.size(); at += kBlockSize) {
    const std::string_view block = bytes.substr(at, kBlockSize);
    text += block.substr(0, block.find('\x1A'));
  }
  std::erase(text, '\r');
  return text;
}

// Rows of one length, each with a blank column at its end that closes an open field.
std::optional<Grid> ReadGrid(std::string_view text) {
  Grid grid;
  size_t width = kMinColumns;
  text = text.substr(0, text.find_last_not_of(" \t\n") + 1);
  for (ItemWalker<char> lines(text, "\n"); const auto line = lines.Next();) {
    width = std::max(width, grid.emplace_back(TrimRight(*line)).size());
    if (width > kMaxColumns || grid.size() > kMaxRows) return std::nullopt;
  }
  if (grid.empty()) grid.emplace_back();
  for (std::string& row : grid) row.resize(width + 1, ' ');
  return grid;
}

DlgBoxField ReadField(const Grid& grid, size_t row, size_t column, size_t length) {
  const std::string_view text = std::string_view(grid[row]).substr(column, length);
  DlgBoxField field{.text = std::string(text),
                    .place = {CharacterWidth() * static_cast<int>(column + 1),
                              LinePitch() * static_cast<int>(row) + 3 * TemplateBorder(),
                              CharacterWidth() * static_cast<int>(length + 2), ControlHeight()}};
  const size_t marker = FindFirstOf(text, kMarkers);
  if (marker >= kMaxNameLength) return field;
  field.type = kMarkedTypes[kMarkers.find(text[marker])];
  field.name = text.substr(0, marker);
  field.value = Byte(grid[row][column + marker + 1]);
  field.text = text.substr(std::min(marker + 2, length));
  if (field.type == FieldType::FileList) {
    const auto rows = std::count_if(grid.begin() + row, grid.end(),
                                    [&](const std::string& below) { return below[column + marker] == '\\'; });
    field.place.height = static_cast<int>(rows) * LinePitch() - 2 * TemplateBorder();
  }
  return field;
}

// The lower rows of a file list repeat its name, and make no fields of their own.
void DlgBoxAddField(DlgBoxFields& fields, DlgBoxField field) {
  const bool repeated = field.type == FieldType::FileList && FindField(fields, field.type, field.name);
  if (!repeated && fields.size() < kMaxFields) fields.push_back(std::move(field));
}

}  // namespace

std::optional<DialogTemplate> ParseDialogTemplate(std::string_view bytes) {
  const auto grid = ReadGrid(PlainText(bytes));
  if (!grid) return std::nullopt;
  const size_t width = grid->front().size() - 1;
  DialogTemplate layout{.width = static_cast<int>(width), .rows = *grid};
  for (size_t row = 0; row < grid->size(); ++row) {
    const std::string_view line = (*grid)[row];
    for (size_t open = 0; (open = FindFirstOf(line, "[", open)) != line.npos;) {
      const size_t close = std::min(FindFirstOf(line, "]", open), width);
      DlgBoxAddField(layout.fields, ReadField(*grid, row, open + 1, close - open - 1));
      std::fill_n(layout.rows[row].begin() + open, close - open + 1, ' ');
      open = close + 1;
    }
  }
  return layout;
}
