// How scripts name windows: by a title pattern, a window id, or the empty name for the host's main window.
#pragma once

#include <string>
#include <vector>

#include "core/language/call.h"

// No more of a title takes part in any search or list.
constexpr size_t kMaxTitleLength = 2049;

// The title of a helper window of old console programs, which searches and lists pass over.
constexpr std::wstring_view kHelperWindowTitle = L"WinOldAp";

// Script integers hold window handles in 32 bits, which Windows extends with their sign.
inline HWND WindowFromNumber(int number) { return static_cast<HWND>(LongToHandle(number)); }
inline int WindowNumber(HWND window) { return HandleToLong(window); }

inline bool IsUsable(HWND window) { return IsWindowVisible(window) && IsWindowEnabled(window); }
std::wstring WindowTitle(HWND window);
std::wstring WindowClassName(HWND window);
// 0 for a handle that is no window.
DWORD WindowProcessId(HWND window);
// The end of the chain of parents, which includes the owners of popups.
HWND TopLevelAncestor(HWND window);
// In Z order, topmost first.
std::vector<HWND> TopLevelWindows();

std::wstring FormatWinId(HWND window);
bool IsWinId(std::wstring_view text);
// Null unless the text is the id of a window that exists.
HWND ParseWinId(std::wstring_view text);

// "ab" matches the start of a title, "ab~" all of it, "~ab" any part and "~ab~" its end.
bool MatchWindowTitle(std::wstring_view title, std::wstring_view pattern);

// The searches give null when nothing matches, and set no error.

// One pass for a window id or a pattern; the empty pattern matches any titled window.
HWND FindTopLevelWindow(BDS& bds, std::wstring_view name);
// One pass among all descendants.
HWND FindChildWindow(BDS& bds, HWND parent, std::wstring_view pattern);
// Resolves any window name. Retries are a second apart, and script code can run between them.
HWND FindWindowByName(BDS& bds, std::wstring_view name, int retries = 0);
// The same with as many retries as IntControl 46 allows.
HWND FindWindowRetrying(BDS& bds, std::wstring_view name);

// The window name in an argument of either width.
std::wstring WindowNameArgument(const Call& call, int position);

// The window that an argument names; null, with the error word set, when there is none.
enum class Search { Retrying, OnePass };
HWND RequireWindow(Call& call, int position, Message notFound, Search search = Search::Retrying);
HWND RequireChildWindow(Call& call, HWND parent, int position, Message notFound);
