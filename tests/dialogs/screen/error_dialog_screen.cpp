// The error dialog and the boxes that it opens, on a real X screen, answered with real keys. scripts/with-screen runs
// this program on a virtual screen of its own; the other dialog tests have no screen, so they cannot see whether a
// window was painted, and they press buttons by message rather than by key.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <span>
#include <vector>

#include "resources/diagnostics_ids.h"
#include "support/dialog_driver.h"
#include "support/test_host.h"

namespace {

struct Pixels {
  int light = 0;  // the face of the box
  int dark = 0;   // its text
  int total = 0;
};

// Reads the window's client area back from the screen.
Pixels ShownPixels(HWND window) {
  RECT area;
  GetClientRect(window, &area);
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&area), 2);
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  BITMAPINFO format{.bmiHeader = {.biSize = sizeof(BITMAPINFOHEADER),
                                  .biWidth = width,
                                  .biHeight = -height,
                                  .biPlanes = 1,
                                  .biBitCount = 32,
                                  .biCompression = BI_RGB}};
  const HDC screen = GetDC(nullptr);
  const HDC memory = CreateCompatibleDC(screen);
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(screen, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ previous = SelectObject(memory, bitmap);
  Pixels pixels;
  if (BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY)) {
    for (const RGBQUAD& pixel : std::span(static_cast<const RGBQUAD*>(bits), size_t(width) * height)) {
      const int brightest = std::max({pixel.rgbRed, pixel.rgbGreen, pixel.rgbBlue});
      pixels.light += brightest >= 0xC0;
      pixels.dark += brightest < 0x60;
    }
    pixels.total = width * height;
  }
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

// Painted: mostly the light face, with some text on it. A window that was never painted is black.
bool IsPainted(HWND window) {
  const Pixels pixels = ShownPixels(window);
  return pixels.total > 0 && pixels.light * 2 > pixels.total && pixels.dark > 50;
}

void PressKeys(std::initializer_list<WORD> keys) {
  std::vector<INPUT> inputs;
  for (const WORD key : keys) inputs.push_back({.type = INPUT_KEYBOARD, .ki = {.wVk = key}});
  for (auto key = std::rbegin(keys); key != std::rend(keys); ++key) {
    inputs.push_back({.type = INPUT_KEYBOARD, .ki = {.wVk = *key, .dwFlags = KEYEVENTF_KEYUP}});
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// Counts the times that the host's window is made active while the driver watches. The error dialog disables it, so
// taking the foreground there leaves no window of the run with the keyboard.
std::atomic<HWND> watchedHost = nullptr;
std::atomic<int> hostActivations = 0;

LRESULT CALLBACK CountHostActivations(int code, WPARAM wParam, LPARAM lParam) {
  const auto& sent = *reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (sent.hwnd == watchedHost && sent.message == WM_ACTIVATE && LOWORD(sent.wParam) != WA_INACTIVE) ++hostActivations;
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

void AwaitGone(HWND window, std::string_view what) {
  DialogDriver::WaitUntil([window] { return !IsWindow(window); }, what);
}

TEST(ErrorDialogOnScreen, MoreErrorInfoIsPaintedAndEnterClosesItAndTheDialog) {
  TestHost host;
  host.ShowDialogs();
  const HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, CountHostActivations, nullptr, GetCurrentThreadId());
  const HWND hostWindow = host.engine->Window();
  const DialogDriver user([hostWindow](DialogDriver& screen) {
    const DrivenDialog dialog = screen.Await("Error:");
    DialogDriver::WaitUntil([&] { return IsPainted(dialog.Window()); }, "the error dialog to be painted");
    SetForegroundWindow(dialog.Window());
    watchedHost = hostWindow;
    PressKeys({VK_MENU, 'M'});
    const DrivenDialog info = screen.Await("More Error Information");
    DialogDriver::WaitUntil([&] { return IsPainted(info.Window()); }, "the box to be painted");
    EXPECT_EQ(GetForegroundWindow(), info.Window());
    PressKeys({VK_RETURN});
    AwaitGone(info.Window(), "Enter to close the box");
    watchedHost = nullptr;
    EXPECT_EQ(hostActivations, 0) << "the box took the foreground away from its dialog";

    EXPECT_TRUE(IsWindowEnabled(dialog.Window()));
    PressKeys({VK_MENU, 'T'});
    const DrivenDialog traceback = screen.Await("Traceback");
    DialogDriver::WaitUntil([&] { return IsPainted(traceback.Window()); }, "the traceback to be painted");
    PressKeys({VK_RETURN});
    AwaitGone(traceback.Window(), "Enter to close the traceback");

    PressKeys({VK_RETURN});
    AwaitGone(dialog.Window(), "Enter to close the error dialog");
  });
  EXPECT_EQ(host.Transcript("y = undefinedThing + 1\nEcho(1)"), "error 3052");
  UnhookWindowsHookEx(hook);
}

}  // namespace
