// SnapShot, which puts a picture of the screen or of a window on the clipboard.
#include "builtins/data/clipboard_access.h"
#include "builtins/system/windows/geometry.h"
#include "builtins/system/windows/window_names.h"

namespace {

enum Request { kScreen, kTopLevelClientArea, kTopLevelFrame, kForegroundClientArea, kForegroundFrame, kAllMonitors };

constexpr WORD kPaletteVersion = 0x300;
constexpr int kFewestColors = 20;

void ReleaseScreen(HDC screen) { ReleaseDC(nullptr, screen); }

RECT CapturedArea(int request) {
  const RECT monitors = VirtualScreen();
  if (request == kAllMonitors && !IsRectEmpty(&monitors)) return monitors;
  const SIZE limit = HasSeveralMonitors() ? SizeOf(monitors) : ScreenSize();
  HWND window = GetForegroundWindow();
  if (request == kScreen || request == kAllMonitors || !window) return {0, 0, limit.cx, limit.cy};

  if (request == kTopLevelClientArea || request == kTopLevelFrame) window = TopLevelAncestor(window);
  const RECT area = request == kTopLevelFrame || request == kForegroundFrame ? WindowFrame(window) : ClientArea(window);
  return {std::clamp(area.left, 0L, limit.cx), std::clamp(area.top, 0L, limit.cy), std::clamp(area.right, 0L, limit.cx),
          std::clamp(area.bottom, 0L, limit.cy)};
}

// The system's own colours are at both ends of its palette.
UniqueGdi<HPALETTE> CopySystemPalette(HDC screen) {
  const int size = GetDeviceCaps(screen, SIZEPALETTE);
  const int count = size > 0 ? size : kFewestColors;
  const int staticColors = GetSystemPaletteUse(screen) == SYSPAL_STATIC ? GetDeviceCaps(screen, NUMCOLORS) : 2;

  std::vector<std::byte> bytes(sizeof(LOGPALETTE) + count * sizeof(PALETTEENTRY));
  auto* palette = new (bytes.data()) LOGPALETTE{kPaletteVersion, static_cast<WORD>(count)};
  PALETTEENTRY* entries = palette->palPalEntry;
  GetSystemPaletteEntries(screen, 0, count, entries);
  for (int i = 0; i < count; ++i) {
    entries[i].peFlags = i < staticColors / 2 || i >= count - staticColors / 2 ? 0 : PC_NOCOLLAPSE;
  }
  return UniqueGdi<HPALETTE>(CreatePalette(palette));
}

struct Picture {
  UniqueGdi<HBITMAP> bitmap;
  UniqueGdi<HPALETTE> palette;
};

// Nothing, with the error word set, on failure.
std::optional<Picture> Capture(BDS& bds, const RECT& area) {
  const SIZE size = SizeOf(area);
  const Owned<HDC, ReleaseScreen> screen(GetDC(nullptr));
  const Owned<HDC, DeleteDC> memory(CreateCompatibleDC(screen.Get()));
  Picture picture{UniqueGdi<HBITMAP>(CreateCompatibleBitmap(screen.Get(), size.cx, size.cy)),
                  CopySystemPalette(screen.Get())};
  if (!memory || !picture.bitmap) return Fail(bds, Message::SnapShotOutOfMemory);
  if (!picture.palette) return Fail(bds, Message::SnapShotPaletteCreationError);

  const HPALETTE oldPalette = SelectPalette(screen.Get(), picture.palette.Get(), FALSE);
  RealizePalette(screen.Get());
  const HGDIOBJ oldBitmap = SelectObject(memory.Get(), picture.bitmap.Get());
  BitBlt(memory.Get(), 0, 0, size.cx, size.cy, screen.Get(), area.left, area.top, SRCCOPY);
  SelectObject(memory.Get(), oldBitmap);
  SelectPalette(screen.Get(), oldPalette, FALSE);
  return picture;
}

void SnapShot(Call& call) {
  const int request = call.Int(1);
  if (request < kScreen || request > kAllMonitors) return call.Fail(Message::SnapShotInvalidRequestNumber);
  auto picture = Capture(call.bds, CapturedArea(request));
  if (!picture) return;
  const ClipboardGuard clipboard = OpenClipboardPatiently(call.bds);
  if (!clipboard) return call.Fail(Message::SnapShotCannotOpenClipboard);

  EmptyClipboard();
  if (!SetClipboardData(CF_BITMAP, picture->bitmap.Get())) return call.Fail(Message::SnapShotOutOfMemory);
  picture->bitmap.Release();
  if (SetClipboardData(CF_PALETTE, picture->palette.Get())) picture->palette.Release();
  call.Return(1);
}

const PostingBuiltinGroup kScreenCaptureBuiltins = {{Keyword::SnapShot, SnapShot}};

}  // namespace
