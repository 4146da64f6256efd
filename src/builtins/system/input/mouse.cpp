// Where the mouse cursor is, what lies under it, and putting it somewhere else.
#include "builtins/system/input/mouse.h"

#include "builtins/system/windows/geometry.h"
#include "builtins/system/windows/window_names.h"
#include "core/values/conversion.h"

namespace {

enum InfoRequest {
  kWindowTitle,
  kTopLevelTitle,
  kOnScreen,
  kInPixels,
  kButtonsAsRead,
  kFromClientArea,
  kWithinClientArea,
  kFromFrame,
  kButtonsNow,
  kTopLevelId,
  kControlTitle
};

std::string PointText(int x, int y) { return Format("%d %d", x, y); }

// The distance of the cursor from a corner, in thousandths of an area.
std::string OffsetText(POINT cursor, POINT corner, SIZE area) {
  const auto scaled = [](int pixels, int extent) { return extent == 0 ? 0 : MulDiv(pixels, kFullExtent, extent); };
  return PointText(scaled(cursor.x - corner.x, area.cx), scaled(cursor.y - corner.y, area.cy));
}

std::string ButtonsText(bool (*isDown)(int button)) {
  return IntToText(4 * isDown(VK_LBUTTON) + 2 * isDown(VK_MBUTTON) + isDown(VK_RBUTTON));
}

// WindowFromPoint passes over static and disabled controls.
std::wstring ControlTitle(HWND window, POINT cursor) {
  const HWND container = GetWindow(window, GW_CHILD) ? window : GetParent(window);
  const bool contained = container && ScreenToClient(container, &cursor);
  const std::wstring title = contained ? WindowTitle(ChildWindowFromPoint(container, cursor)) : L"";
  return title.empty() ? WindowTitle(window) : title;
}

void MouseInfo(Call& call) {
  const POINT cursor = CursorPosition();
  const SIZE screen = ScreenSize();
  const HWND window = WindowFromPoint(cursor);
  const HWND top = TopLevelAncestor(window);
  switch (call.Int(1)) {
    case kWindowTitle:
      return call.Return(Narrow(call.bds, WindowTitle(window)));
    case kTopLevelTitle:
      return call.Return(Narrow(call.bds, WindowTitle(top)));
    case kOnScreen:
      return call.Return(PointText(ToThousandths(cursor.x, screen.cx), ToThousandths(cursor.y, screen.cy)));
    case kInPixels:
      return call.Return(PointText(cursor.x, cursor.y));
    case kButtonsAsRead:
      return call.Return(ButtonsText([](int button) { return GetKeyState(button) < 0; }));
    case kFromClientArea:
      return call.Return(OffsetText(cursor, TopLeft(ClientArea(top)), screen));
    case kWithinClientArea:
      return call.Return(OffsetText(cursor, TopLeft(ClientArea(top)), SizeOf(ClientArea(top))));
    case kFromFrame:
      return call.Return(OffsetText(cursor, TopLeft(WindowFrame(top)), screen));
    case kButtonsNow:
      return call.Return(ButtonsText(IsButtonHeld));
    case kTopLevelId:
      return call.Return(Narrow(FormatWinId(top)));
    case kControlTitle:
      return call.Return(Narrow(call.bds, ControlTitle(window, cursor)));
    default:
      return call.Fail(Message::MouseInfoInvalidRequestNumber);
  }
}

void MouseCoords(Call& call) {
  const MouseWindows windows = ResolveMouseWindows(call, 1);
  if (windows.error != Message::None) return call.Fail(windows.error);
  POINT cursor;
  RECT frame;
  if (!GetCursorPos(&cursor) || !GetWindowRect(windows.Innermost(), &frame))
    return call.Fail(Message::MouseCoordsFailed);
  call.Return(OffsetText(cursor, TopLeft(frame), ScreenSize()));
}

void MouseMove(Call& call) {
  const MouseWindows windows = ResolveMouseWindows(call, 3);
  if (windows.error != Message::None) return call.Fail(windows.error);
  const RECT frame = WindowFrame(windows.Innermost());
  const SIZE screen = ScreenSize();
  const auto coordinate = [](int64_t corner, int thousandths, int extent) {
    return static_cast<int16_t>(corner + MulDiv(thousandths, extent, kFullExtent));
  };
  call.Return(
      SetCursorPos(coordinate(frame.left, call.Int(1), screen.cx), coordinate(frame.top, call.Int(2), screen.cy)) != 0);
}

const PostingBuiltinGroup kMouseBuiltins = {
    {Keyword::MouseCoords, MouseCoords},
    {Keyword::MouseInfo, MouseInfo},
    {Keyword::MouseMove, MouseMove},
};

}  // namespace

void PressModifiers(HeldKeys& keys, int bits) {
  if (bits & kHoldCtrl) keys.Press(VK_CONTROL);
  if (bits & kHoldShift) keys.Press(VK_SHIFT);
}

HWND RequireWindowAtCursor(BDS& bds) {
  const HWND window = WindowFromPoint(CursorPosition());
  return window ? window : Fail(bds, Message::MouseOverNoWindow);
}

MouseWindows ResolveMouseWindows(const Call& call, int position) {
  const std::wstring parentName = WindowNameArgument(call, position);
  const std::wstring childName = WindowNameArgument(call, position + 1);
  if (parentName.empty()) return {.error = childName.empty() ? Message::None : Message::MouseChildWindowNoParent};
  const HWND parent = FindTopLevelWindow(call.bds, parentName);
  if (!parent) return {.error = Message::MouseParentWindowNotFound};
  if (childName.empty()) return {parent};
  const HWND child = FindChildWindow(call.bds, parent, childName);
  return {parent, child, child ? Message::None : Message::MouseChildWindowNotFound};
}
