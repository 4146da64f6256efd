// WinArrange, which stacks or tiles the windows on the desktop.
#include "builtins/system/windows/geometry.h"
#include "builtins/system/windows/window_names.h"
#include "core/hooks.h"

namespace {

constexpr size_t kMaxArranged = 12;

enum class Style { Stack, Tile, Rows, Columns };

Style StyleOf(std::string_view argument) {
  switch (argument.empty() ? '\0' : UpperCase(argument.front())) {
    case '2':
    case 'A':
      return Style::Tile;
    case '3':
    case 'R':
      return Style::Rows;
    case '4':
    case 'C':
      return Style::Columns;
    default:
      return Style::Stack;
  }
}

bool IsArrangeable(HWND window) {
  const LONG style = GetWindowLongW(window, GWL_STYLE);
  return IsWindowVisible(window) && (style & WS_THICKFRAME) && !(style & WS_POPUP) && !IsIconic(window);
}

// Moves a left edge so that the client area behind it starts at a multiple of eight pixels.
int Aligned(int x) { return (x | 7) - GetSystemMetrics(SM_CXFRAME) + 1; }

// The first window is the lowest and leftmost.
std::vector<RECT> Stacked(int count, SIZE area) {
  const int steps = std::max(count - 1, 1);
  const int caption = GetSystemMetrics(SM_CYCAPTION);
  const int across = std::min<int>((area.cx - Aligned(area.cx / 2)) / steps, caption + GetSystemMetrics(SM_CXFRAME));
  const int down = std::min<int>(area.cy / 2 / steps, caption + GetSystemMetrics(SM_CYFRAME));
  std::vector<RECT> places;
  for (int i = 0; i < count; ++i) {
    const int behind = count - 1 - i;
    places.push_back({Aligned(i * across), behind * down, area.cx - behind * across, area.cy - i * down});
  }
  return places;
}

int ColumnCount(int count, Style style) {
  if (count >= 9) return 3;
  if (count >= 5) return 2;
  if (count == 4) return style == Style::Rows ? 1 : 2;
  return style == Style::Columns ? count : 1;
}

// Column by column; the columns on the right take the windows that are left over.
std::vector<RECT> Tiled(int count, Style style, SIZE area) {
  const int columns = ColumnCount(count, style);
  const auto edge = [&](int column) -> int {
    return column == 0 ? 0 : column == columns ? area.cx : Aligned(column * area.cx / columns);
  };
  std::vector<RECT> places;
  for (int column = 0; column < columns; ++column) {
    const int rows = (count + column) / columns;
    for (int row = 0; row < rows; ++row) {
      places.push_back({edge(column), row * area.cy / rows, edge(column + 1), (row + 1) * area.cy / rows});
    }
  }
  // Two by two is filled row by row.
  if (count == 4 && columns == 2) std::swap(places[1], places[2]);
  return places;
}

std::vector<HWND> WindowsToArrange() {
  for (const HWND window : TopLevelWindows()) {
    if (IsArrangeable(window) && IsZoomed(window)) ShowWindow(window, SW_SHOWNORMAL);
  }
  std::vector<HWND> windows = TopLevelWindows();
  std::erase_if(windows, std::not_fn(IsArrangeable));
  windows.resize(std::min(windows.size(), kMaxArranged));
  return windows;
}

void WinArrange(Call& call) {
  const Style style = StyleOf(call.Text<char>(1));
  const std::vector<HWND> windows = WindowsToArrange();
  const int count = static_cast<int>(windows.size());
  call.Return(1);
  if (count == 0) {
    MessageBeep(MB_OK);
    return;
  }

  const auto places = style == Style::Stack ? Stacked(count, WorkAreaSize()) : Tiled(count, style, WorkAreaSize());
  for (int i = count - 1; i >= 0; --i) {
    const SIZE size = SizeOf(places[i]);
    SetWindowPos(windows[i], nullptr, places[i].left, places[i].top, size.cx, size.cy, SWP_NOACTIVATE | SWP_NOZORDER);
  }
  ForceForegroundWindow(call.bds, windows.front());
}

const PostingBuiltinGroup kArrangementBuiltins = {{Keyword::WinArrange, WinArrange}};

}  // namespace
