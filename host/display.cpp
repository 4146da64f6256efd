#include "display.h"

#include <windows.h>

namespace {

bool IsWindowStationVisible() {
  USEROBJECTFLAGS flags{};
  return GetUserObjectInformationW(GetProcessWindowStation(), UOI_FLAGS, &flags, sizeof flags, nullptr) &&
         (flags.dwFlags & WSF_VISIBLE);
}

bool CanReadScreen() {
  const HDC screen = GetDC(nullptr);
  if (!screen) return false;
  const HDC memory = CreateCompatibleDC(screen);
  const HBITMAP pixel = CreateCompatibleBitmap(screen, 1, 1);
  const HGDIOBJ previous = SelectObject(memory, pixel);
  const bool read = BitBlt(memory, 0, 0, 1, 1, screen, 0, 0, SRCCOPY);
  SelectObject(memory, previous);
  DeleteObject(pixel);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return read;
}

}  // namespace

bool HasDisplay() { return IsWindowStationVisible() && CanReadScreen(); }
