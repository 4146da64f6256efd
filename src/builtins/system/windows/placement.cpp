#include "builtins/system/windows/placement.h"

#include "builtins/system/windows/geometry.h"
#include "builtins/system/windows/window_commands.h"
#include "builtins/system/windows/window_names.h"
#include "core/script/pump.h"

namespace {

constexpr int kNoResize = 1000000000;
constexpr int kAboveIcons = 1000000001;
constexpr int kLowestCoordinate = -1000;
constexpr int kHighestCoordinate = 2000;
constexpr int kMissingCoordinate = 27981;
constexpr int kPumpsAfterRestore = 4;
constexpr int kPumpsBeforePlacement = 50;

enum PlacementKind { kIconPosition = 1, kNormalRectangle = 2, kZoomedPosition = 3 };

// A window's place along one axis, in pixels.
struct Span {
  int start;
  int length;
};

// What is asked for along one axis.
struct Axis {
  int from;
  int to;
  int extent;  // the pixels that 1000 stands for
  int currentLength;
  std::optional<int> iconEdge;  // where the axis knows @ABOVEICONS

  // The length that one of the two constants asks for.
  std::optional<int> SpecialLength(int start) const {
    if (to == kNoResize) return currentLength;
    if (to == kAboveIcons && iconEdge) return Distance(start, *iconEdge);
    return std::nullopt;
  }

  Span AsGiven() const {
    const int start = MulDiv(from, extent, kFullExtent);
    return {start, SpecialLength(start).value_or(Distance(start, MulDiv(to, extent, kFullExtent)))};
  }

  // Keeps `smallest` pixels of the window on the screen, and the window no larger than the screen.
  Span KeptOnScreen(int smallest) const {
    const auto pixels = [&](int value) {
      return ToPixels(std::clamp(value, kLowestCoordinate, kHighestCoordinate), extent);
    };
    const int start = std::min(pixels(from), extent - smallest);
    const int asked = std::max(smallest, pixels(to)) - start;
    const int length = SpecialLength(start).value_or(std::max(std::min(asked, extent), smallest));
    return {std::max(start, smallest - length), length};
  }
};

RECT EdgeArguments(const Call& call) { return {call.Int(1), call.Int(2), call.Int(3), call.Int(4)}; }

// Coordinates that are horizontal and vertical in turn, as thousandths of the screen.
std::string CoordinatesText(std::span<LONG* const> coordinates, char separator) {
  const SIZE screen = ScreenSize();
  std::string text;
  for (size_t i = 0; i < coordinates.size(); ++i) {
    if (i > 0) text += separator;
    text += IntToText(ToThousandths(*coordinates[i], i % 2 ? screen.cy : screen.cx));
  }
  return text;
}

std::vector<LONG*> CoordinatesOf(RECT& area) { return {&area.left, &area.top, &area.right, &area.bottom}; }

std::vector<LONG*> CoordinatesOf(WINDOWPLACEMENT& placement, int kind) {
  if (kind == kNormalRectangle) return CoordinatesOf(placement.rcNormalPosition);
  POINT& corner = kind == kIconPosition ? placement.ptMinPosition : placement.ptMaxPosition;
  return {&corner.x, &corner.y};
}

// False unless the first four words of the text give just these coordinates.
bool ReadCoordinates(std::string_view text, std::span<LONG* const> coordinates) {
  const SIZE screen = ScreenSize();
  const auto words = CoordinateWords(text, " ");
  for (size_t i = 0; i < 4; ++i) {
    const int number = i < words.size() ? TextToInt(words[i]) : kMissingCoordinate;
    const bool wanted = i < coordinates.size();
    if (wanted == (number == kMissingCoordinate)) return false;
    if (wanted) *coordinates[i] = ToPixels(number, i % 2 ? screen.cy : screen.cx);
  }
  return true;
}

void WinPlace(Call& call) {
  const HWND window = RequireWindow(call, 5, Message::WinPlaceWindowNotFound);
  if (!window) return;
  PlaceWindow(call.bds, window, EdgeArguments(call));
  call.Return(1);
}

void WinPosition(Call& call) {
  const HWND window = RequireWindow(call, 1, Message::WinPositionWindowNotFound);
  if (window) call.Return(Widen(WindowPositionText(window)));
}

// WinPlaceSet is WinPlaceGet with a third argument.
void WinPlaceGetSet(Call& call) {
  const int kind = call.Int(1);
  if (kind < kIconPosition || kind > kZoomedPosition) return call.Fail(Message::WinPlaceGetInvalidKind);
  const HWND window = RequireWindow(call, 2, Message::WinPlaceGetWindowNotFound);
  if (!window) return;
  PumpRepeatedly(call.bds, kPumpsBeforePlacement);

  WINDOWPLACEMENT placement{.length = sizeof placement};
  if (!GetWindowPlacement(window, &placement)) return call.Fail(Message::WinPlaceGetFailed);
  const auto coordinates = CoordinatesOf(placement, kind);
  const std::string before = CoordinatesText(coordinates, ' ');
  if (call.Has(3)) {
    if (!ReadCoordinates(call.Text<char>(3), coordinates)) return call.Fail(Message::WinPlaceSetWrongCoordinateCount);
    if (kind == kIconPosition) placement.flags |= WPF_SETMINPOSITION;
    if (!SetWindowPlacement(window, &placement)) return call.Fail(Message::WinPlaceGetFailed);
  }
  call.Return(Widen(before));
}

void WinPlaceChild(Call& call) {
  const HWND parent = RequireWindow(call, 5, Message::WinPlaceChildParentWindowNotFound, Search::OnePass);
  const HWND child = parent ? RequireChildWindow(call, parent, 6, Message::WinPlaceChildChildWindowNotFound) : nullptr;
  if (!child) return;
  const RECT edges = EdgeArguments(call);
  const SIZE area = SizeOf(ClientArea(parent));
  const SIZE current = SizeOf(WindowFrame(child));
  const Span x = Axis{edges.left, edges.right, area.cx, current.cx}.AsGiven();
  const Span y = Axis{edges.top, edges.bottom, area.cy, current.cy}.AsGiven();
  MoveWindow(child, x.start, y.start, x.length, y.length, TRUE);
  call.Return(1);
}

void WinPositionChild(Call& call) {
  const HWND parent = RequireWindow(call, 1, Message::WinPositionChildParentWindowNotFound, Search::OnePass);
  const HWND child =
      parent ? RequireChildWindow(call, parent, 2, Message::WinPositionChildChildWindowNotFound) : nullptr;
  if (!child) return;
  const SIZE area = SizeOf(ClientArea(parent));
  RECT frame = WindowFrame(child);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&frame), 2);
  call.Return(
      Widen(Format("%d,%d,%d,%d", MulDiv(frame.left, kFullExtent, area.cx), MulDiv(frame.top, kFullExtent, area.cy),
                   MulDiv(frame.right, kFullExtent, area.cx), MulDiv(frame.bottom, kFullExtent, area.cy))));
}

const PostingBuiltinGroup kPlacementBuiltins = {
    {Keyword::WinPlace, WinPlace},          {Keyword::WinPlaceChild, WinPlaceChild},
    {Keyword::WinPlaceGet, WinPlaceGetSet}, {Keyword::WinPlaceSet, WinPlaceGetSet},
    {Keyword::WinPosition, WinPosition},    {Keyword::WinPositionChild, WinPositionChild},
};

}  // namespace

std::string WindowPositionText(HWND window) {
  RECT frame = WindowFrame(window);
  return CoordinatesText(CoordinatesOf(frame), ',');
}

void PlaceWindow(BDS& bds, HWND window, const RECT& edges) {
  const SIZE screen = ScreenSize();
  const SIZE current = SizeOf(WindowFrame(window));
  const Axis across{edges.left, edges.right, screen.cx, current.cx};
  const Axis down{edges.top, edges.bottom, screen.cy, current.cy, bds.settings.defaultWindowBottom};
  const Span x = HasSeveralMonitors() ? across.AsGiven() : across.KeptOnScreen(GetSystemMetrics(SM_CXMIN));
  const Span y = HasSeveralMonitors() ? down.AsGiven() : down.KeptOnScreen(GetSystemMetrics(SM_CYMIN));

  if (IsIconic(window) || IsZoomed(window) || !IsWindowVisible(window)) {
    ShowWindowNormal(bds, window);
    PumpRepeatedly(bds, kPumpsAfterRestore);
  }
  SetWindowPos(window, nullptr, x.start, y.start, x.length, y.length, SWP_NOZORDER | SWP_NOACTIVATE);
}
