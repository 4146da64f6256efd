// MousePlay: a timed movement with keys and buttons held, and clicks at its end.
#include "builtins/system/input/mouse.h"
#include "builtins/system/windows/geometry.h"
#include "core/script/pump.h"

namespace {

enum ClickBit {
  kClickLeft = 32,
  kDoubleLeft = 64,
  kClickMiddle = 128,
  kDoubleMiddle = 256,
  kClickRight = 512,
  kDoubleRight = 1024,
  kSingleClicks = kClickLeft | kClickMiddle | kClickRight,
  kAllClicks = kSingleClicks | kDoubleLeft | kDoubleMiddle | kDoubleRight,
};

constexpr double kLongestPlay = 999999;
constexpr int kPauseBeforeKeysGoUp = 100;
constexpr int kAttemptsPerRetry = 10;
constexpr DWORD kPauseBetweenAttempts = 100;
constexpr double kStepsPerMillisecond = 0.024;
// Absolute mouse input divides the primary screen into this many parts.
constexpr int kAbsoluteExtent = 65535;

std::optional<POINT> ParseTwoInts(std::string_view text) {
  const auto words = CoordinateWords(text, "\t| ");
  if (words.size() != 2) return std::nullopt;
  const auto x = WholeTextToInt(words[0]);
  const auto y = WholeTextToInt(words[1]);
  return x && y ? std::optional(POINT{*x, *y}) : std::nullopt;
}

// Input names the buttons by where they are, scripts by what they do.
int WithButtonsAsWired(int bits) {
  if (!GetSystemMetrics(SM_SWAPBUTTON)) return bits;
  for (const int pair : {kHoldLeft | kHoldRight, kClickLeft | kClickRight, kDoubleLeft | kDoubleRight}) {
    if ((bits & pair) != 0 && (bits & pair) != pair) bits ^= pair;
  }
  return bits;
}

// What is left of the time after the pauses that the keys and clicks need.
int PlayTime(const BDS& bds, double seconds, int bits) {
  int time = static_cast<int>(seconds * 1000);
  if (bits & (kHoldCtrl | kHoldShift)) time = std::max(time - kPauseBeforeKeysGoUp, 0);
  if (bits & kSingleClicks) time = std::max(time - bds.settings.mouseClickDelay, 0);
  return time;
}

// Nothing after an error or the exit request.
std::optional<MouseWindows> ResolveMousePlayTarget(Call& call) {
  const int64_t attempts = int64_t{call.bds.settings.windowSearchRetries} * kAttemptsPerRetry;
  for (int64_t attempt = 1; !call.bds.run.exitRequested; ++attempt) {
    const MouseWindows windows = ResolveMouseWindows(call, 2);
    if (windows.error == Message::None) return windows;
    if (windows.error == Message::MouseChildWindowNoParent || attempt >= attempts) return Fail(call.bds, windows.error);
    TimedMessageWait(call.bds, kPauseBetweenAttempts);
  }
  return std::nullopt;
}

MONITORINFO InfoOf(HMONITOR monitor) {
  MONITORINFO info{.cbSize = sizeof info};
  GetMonitorInfoW(monitor, &info);
  return info;
}

// Whether the window's placement counts from the corner of the work area.
bool UsesWorkspaceCoordinates(HWND window) {
  return !(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) || (GetWindowLongW(window, GWL_STYLE) & WS_CHILD);
}

POINT MaximizedCorner(const RECT& normalPosition) {
  const SIZE work = WorkAreaSize();
  const RECT monitor = InfoOf(MonitorFromRect(&normalPosition, MONITOR_DEFAULTTONEAREST)).rcWork;
  return {monitor.left + (work.cx - GetSystemMetrics(SM_CXMAXIMIZED)) / 2,
          monitor.top + (work.cy - GetSystemMetrics(SM_CYMAXIMIZED)) / 2};
}

// The corner of a minimised window is the one that it will have when it is restored.
POINT WindowOriginForMouse(const MouseWindows& windows) {
  WINDOWPLACEMENT placement{.length = sizeof placement};
  if (!windows.parent || !GetWindowPlacement(windows.parent, &placement)) return {};
  if (placement.showCmd == SW_SHOWMINIMIZED && (placement.flags & WPF_RESTORETOMAXIMIZED)) {
    return MaximizedCorner(placement.rcNormalPosition);
  }
  if (placement.showCmd == SW_SHOWMAXIMIZED || windows.child) return TopLeft(WindowFrame(windows.Innermost()));

  const POINT corner = TopLeft(placement.rcNormalPosition);
  const MONITORINFO monitor = InfoOf(MonitorFromPoint(corner, MONITOR_DEFAULTTONEAREST));
  if (!UsesWorkspaceCoordinates(windows.parent) || !(monitor.dwFlags & MONITORINFOF_PRIMARY)) return corner;
  return {corner.x + monitor.rcWork.left, corner.y + monitor.rcWork.top};
}

// The movement along one axis, on the scale of absolute input.
class Track {
 public:
  // All but `thousandths` are pixels; the bounds are those of all monitors together.
  Track(int extent, int cursor, int64_t origin, int64_t thousandths, int lowBound, int boundLength)
      : start_(MulDiv(cursor, kAbsoluteExtent, extent)),
        lowest_(MulDiv(lowBound, kAbsoluteExtent, extent)),
        highest_(lowest_ + MulDiv(boundLength, kAbsoluteExtent, extent)) {
    const int64_t target = origin * kAbsoluteExtent / extent + thousandths * kAbsoluteExtent / kFullExtent;
    // Aiming at the middle of the pixel keeps rounding from choosing its neighbour.
    const int halfPixel = kAbsoluteExtent / 2 / extent;
    target_ = static_cast<double>(target + (target > 0 ? halfPixel : target < 0 ? -halfPixel : 0));
  }

  // From 0 at the start to 1 at the target.
  int At(double progress) const {
    return static_cast<int>(std::clamp(std::lerp(start_, target_, progress), lowest_, highest_));
  }

 private:
  double start_;
  double lowest_;
  double highest_;
  double target_;
};

bool MousePlayMove(Call& call, POINT offset, int bits, int time) {
  BDS& bds = call.bds;
  const auto windows = RequireWindowAtCursor(bds) ? ResolveMousePlayTarget(call) : std::nullopt;
  if (!windows) return false;
  const POINT cursor = CursorPosition();
  const POINT origin = WindowOriginForMouse(*windows);
  const SIZE screen = ScreenSize();
  const RECT bounds = VirtualScreen();
  const Track x(screen.cx, cursor.x, origin.x, offset.x, bounds.left, SizeOf(bounds).cx);
  const Track y(screen.cy, cursor.y, origin.y, offset.y, bounds.top, SizeOf(bounds).cy);

  const double exactSteps = std::max(time * kStepsPerMillisecond, 2.0);
  const int steps = static_cast<int>(exactSteps);
  const HeldButtons held(HeldButtonFlags(bits));
  for (int step = 1; step <= steps && !bds.run.exitRequested; ++step) {
    const double progress = step == steps ? 1 : step / exactSteps;
    EmitMouseEvent(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, x.At(progress), y.At(progress));
    if (step < steps) PumpMessagesNoDelay(bds);
    TimedMessageWait(bds, time / steps);
  }
  return !bds.run.exitRequested;
}

bool MousePlayClicks(BDS& bds, int bits, int delay) {
  if (!(bits & kAllClicks)) return true;
  if (!RequireWindowAtCursor(bds)) return false;
  TimedMessageWait(bds, delay);
  if (bds.run.exitRequested) return false;

  const HeldButtons pressed(HeldButtonFlags(bits) |
                            ButtonFlags(bits & kClickLeft, bits & kClickRight, bits & kClickMiddle));
  PauseInClick(bds);
  const DWORD doubled = ButtonFlags(bits & kDoubleLeft, bits & kDoubleRight, bits & kDoubleMiddle);
  ClickButtons(doubled);
  ClickButtons(doubled);
  return true;
}

void MousePlay(Call& call) {
  BDS& bds = call.bds;
  const auto offset = ParseTwoInts(call.Text<char>(1));
  const int bits = WithButtonsAsWired(call.Int(4));
  const double seconds = call.Float(5);
  if (!offset && !call.Text<char>(1).empty()) return call.Fail(Message::MousePlayInvalidXYCoordinates);
  if (!(seconds >= 0 && seconds <= kLongestPlay)) return call.Fail(Message::MousePlayInvalidTimeDelay);
  const int time = PlayTime(bds, seconds, bits);

  HeldKeys keys(bds);
  PressModifiers(keys, bits);
  call.Return(offset ? MousePlayMove(call, *offset, bits, time) && MousePlayClicks(bds, bits, 0)
                     : MousePlayClicks(bds, bits, time));
  if (!keys.Any()) return;
  // Script code that runs in the wait must not meet the error, or clear it.
  const Restorer error(bds.error, Message::None);
  TimedMessageWait(bds, kPauseBeforeKeysGoUp);
}

const PostingBuiltinGroup kMousePlayBuiltins = {{Keyword::MousePlay, MousePlay}};

}  // namespace
