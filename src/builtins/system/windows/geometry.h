// Positions and sizes. Scripts give them in thousandths of the primary screen or of a client area.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string_view>
#include <vector>

constexpr int kFullExtent = 1000;

// Both cut toward zero, where MulDiv rounds.
constexpr int ToPixels(int64_t thousandths, int extent) { return static_cast<int>(thousandths * extent / kFullExtent); }
constexpr int ToThousandths(int64_t pixels, int extent) {
  return extent == 0 ? 0 : static_cast<int>(pixels * kFullExtent / extent);
}

// A coordinate far off any screen wraps round, as a script's integers do.
constexpr int Distance(int64_t from, int64_t to) { return static_cast<int>(to - from); }
constexpr SIZE SizeOf(const RECT& area) { return {Distance(area.left, area.right), Distance(area.top, area.bottom)}; }
constexpr POINT TopLeft(const RECT& area) { return {area.left, area.top}; }

inline SIZE ScreenSize() { return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }
inline bool HasSeveralMonitors() { return GetSystemMetrics(SM_CMONITORS) >= 2; }
// The area that all monitors cover.
RECT VirtualScreen();
// That of the primary screen without its task bar.
SIZE WorkAreaSize();

// These give zeros when Windows has no answer. All are in screen coordinates.
RECT WindowFrame(HWND window);
RECT ClientArea(HWND window);
POINT CursorPosition();

// The words of a text of coordinates: what stands between runs of the separators.
std::vector<std::string_view> CoordinateWords(std::string_view text, std::string_view separators);
