// Display: a notice that goes away by itself.
#include "core/diagnostics/boxes.h"
#include "core/diagnostics/modal.h"
#include "core/language/call.h"
#include "core/script/pump.h"
#include "dialogs/prompts/prompt.h"

namespace {

constexpr size_t kMaxNoticeText = 1280;
constexpr int kDefaultSeconds = 2;
constexpr int kMostSeconds = 3600;
constexpr int kLongestPeriod = 30000;
constexpr int kHeldKeyPeriod = 700;
constexpr UINT_PTR kTimerId = 4;
// The system's modal loop knows nothing of the engine's stop request (Ctrl+Break, or the host's), so it is looked at.
constexpr UINT_PTR kStopTimerId = 5;
constexpr UINT kStopPeriod = 50;
constexpr UINT kTextLayout = DT_EXPANDTABS | DT_CENTER;
constexpr int kMarginCharacters = 6;

struct Notice {
  BDS& bds;
  std::wstring title;
  std::wstring text;
  int remaining;  // milliseconds beyond the running period
  bool hidden;
  bool dismissed = false;
  TEXTMETRICW metrics{};
};

void SelectNoticeFont(const Notice& notice, HDC device) {
  SelectObject(device, GetStockObject(notice.bds.settings.guiFontDialogs ? DEFAULT_GUI_FONT : SYSTEM_FONT));
}

int TitleWidth(HDC device, const std::wstring& title) {
  NONCLIENTMETRICSW frame{.cbSize = sizeof frame};
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof frame, &frame, 0);
  const UniqueGdi<HFONT> font(CreateFontIndirectW(&frame.lfCaptionFont));
  const HGDIOBJ previous = SelectObject(device, font.Get());
  SIZE size{};
  GetTextExtentPoint32W(device, title.c_str(), static_cast<int>(title.size()), &size);
  SelectObject(device, previous);
  return size.cx;
}

void FitToText(Notice& notice, HWND dialog) {
  const HDC device = GetDC(dialog);
  SelectNoticeFont(notice, device);
  GetTextMetricsW(device, &notice.metrics);
  RECT text{};
  DrawTextW(device, notice.text.c_str(), -1, &text, kTextLayout | DT_CALCRECT);
  const int width = std::max<int>(text.right, TitleWidth(device, notice.title));
  ReleaseDC(dialog, device);
  MoveWindow(
      dialog, 0, 0, width + kMarginCharacters * notice.metrics.tmAveCharWidth + 2 * GetSystemMetrics(SM_CXBORDER),
      text.bottom + 2 * (notice.metrics.tmHeight + GetSystemMetrics(SM_CYBORDER)) + GetSystemMetrics(SM_CYCAPTION),
      FALSE);
}

void StartPeriod(Notice& notice, HWND dialog) {
  const int period = std::min(notice.remaining, kLongestPeriod);
  notice.remaining -= period;
  SetTimer(dialog, kTimerId, period, nullptr);
}

void Open(Notice& notice, HWND dialog) {
  PlayEngineSound(notice.bds, "SystemExclamation");
  StartPeriod(notice, dialog);
  SetTimer(dialog, kStopTimerId, kStopPeriod, nullptr);
  SetWindowTextW(dialog, notice.title.c_str());
  if (notice.hidden) {
    MoveWindow(dialog, 0, 0, 1, 1, FALSE);
    return;
  }
  FitToText(notice, dialog);
  CenterWindowOnScreen(dialog);
  RaiseDialog(notice.bds, dialog);
}

void Paint(const Notice& notice, HWND dialog) {
  PAINTSTRUCT paint;
  const HDC device = BeginPaint(dialog, &paint);
  SelectNoticeFont(notice, device);
  SetBkMode(device, TRANSPARENT);
  SetTextColor(device, notice.bds.settings.prettyDialogs ? RGB(0, 0, 0) : GetSysColor(COLOR_WINDOWTEXT));
  RECT area;
  GetClientRect(dialog, &area);
  area.top += notice.metrics.tmHeight;
  DrawTextW(device, notice.text.c_str(), -1, &area, kTextLayout);
  EndPaint(dialog, &paint);
}

// Holding Alt or the left mouse button keeps the notice on the screen.
void Tick(Notice& notice, HWND dialog) {
  if (notice.remaining > 0 && !notice.dismissed) return StartPeriod(notice, dialog);
  if (GetAsyncKeyState(VK_MENU) < 0 || GetAsyncKeyState(VK_LBUTTON) < 0) {
    SetTimer(dialog, kTimerId, kHeldKeyPeriod, nullptr);
    return;
  }
  KillTimer(dialog, kTimerId);
  EndDialog(dialog, TRUE);
}

// A stop ends the notice as the time running out does, and the run then stops before the next statement.
void EndOnStop(const Notice& notice, HWND dialog) {
  if (!notice.bds.run.exitRequested) return;
  KillTimer(dialog, kTimerId);
  KillTimer(dialog, kStopTimerId);
  EndDialog(dialog, TRUE);
}

}  // namespace

ORN_API INT_PTR CALLBACK CopyrightWndProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  Notice* notice = DialogState<Notice>(dialog, message, lParam);
  if (!notice) return FALSE;
  switch (message) {
    case WM_INITDIALOG:
      CatchOutOfMemory(notice->bds, [&] { Open(*notice, dialog); });
      return FALSE;
    case WM_WINDOWPOSCHANGING:  // the dialog manager shows every modal dialog, whatever its style
      if (notice->hidden) {
        UINT& flags = reinterpret_cast<WINDOWPOS*>(lParam)->flags;
        flags = (flags & ~SWP_SHOWWINDOW) | SWP_NOACTIVATE;
      }
      return FALSE;
    case WM_PAINT:
      Paint(*notice, dialog);
      return TRUE;
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_COMMAND:
    case WM_LBUTTONUP:
      notice->dismissed = true;
      Tick(*notice, dialog);
      return TRUE;
    case WM_TIMER:
      wParam == kStopTimerId ? EndOnStop(*notice, dialog) : Tick(*notice, dialog);
      return TRUE;
    default:
      return TakeAllKeys(dialog, message, wParam);
  }
}

namespace {

template <class Char>
void Display(Call& call) {
  constexpr int kMilliseconds = 1000;
  const int asked = call.Int(1);
  const int seconds = asked == 0 ? kDefaultSeconds : std::abs(std::clamp(asked, -kMostSeconds, kMostSeconds));
  Notice notice{.bds = call.bds,
                .title = Shown(Truncated(call.Text<Char>(2), kMaxPromptText)),
                .text = Shown(Truncated(call.Text<Char>(3), kMaxNoticeText)),
                .remaining = seconds * kMilliseconds,
                .hidden = asked < 0};
  const ModalScope modal(call.bds);
  // In log mode the notice is written to the log as a box is, and the script still waits its time, with no window:
  // where nothing shows windows, as under Wine without a display, none can be made. So it is where one cannot be.
  const bool logged = call.bds.settings.logMode;
  if (logged) ShowLongMessage(call.bds, call.bds.host.window, notice.text, notice.title, MB_OK);
  if (logged || ModalDialogBox(call.bds, L"TDISPLAY", call.bds.host.window, CopyrightWndProc, &notice) == -1) {
    TimedMessageWait(call.bds, static_cast<DWORD>(notice.remaining));
  }
  call.Return(notice.dismissed);
}

const PostingBuiltinGroup kDisplayBuiltins = {{Keyword::Display, ByCallWidth<Display<char>, Display<wchar_t>>}};

}  // namespace
