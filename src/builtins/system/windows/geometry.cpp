#include "builtins/system/windows/geometry.h"

RECT VirtualScreen() {
  const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
  const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  return {left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN), top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

SIZE WorkAreaSize() {
  RECT area;
  return SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0) ? SizeOf(area) : ScreenSize();
}

RECT WindowFrame(HWND window) {
  RECT frame{};
  GetWindowRect(window, &frame);
  return frame;
}

RECT ClientArea(HWND window) {
  RECT area{};
  if (GetClientRect(window, &area)) MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&area), 2);
  return area;
}

POINT CursorPosition() {
  POINT position{};
  GetCursorPos(&position);
  return position;
}

std::vector<std::string_view> CoordinateWords(std::string_view text, std::string_view separators) {
  std::vector<std::string_view> words;
  for (size_t at = 0; (at = text.find_first_not_of(separators, at)) != text.npos; at += words.back().size()) {
    words.push_back(text.substr(at, text.find_first_of(separators, at) - at));
  }
  return words;
}
