#include "builtins/system/windows/window_names.h"

#include "builtins/system/windows/enumeration.h"
#include "core/script/pump.h"
#include "core/values/conversion.h"

namespace {

constexpr std::wstring_view kWinIdPrefix = L"#WIN$ID#";
constexpr size_t kWinIdLength = 16;
constexpr int kMaxClassNameLength = 256;
constexpr DWORD kPauseBetweenPasses = 1000;

struct TitleSearch {
  std::wstring_view pattern;
  HWND found = nullptr;

  // False, which ends the enumeration, at the first match.
  bool Examine(HWND window, std::wstring_view title) {
    if (!title.empty() && MatchWindowTitle(title, pattern)) found = window;
    return !found;
  }
};

}  // namespace

ORN_API BOOL CALLBACK WinEnumFuncx(HWND window, LPARAM bds) {
  return ServeJob<TitleSearch>(bds, [&](TitleSearch& search) {
    const std::wstring title = WindowTitle(window);
    return title == kHelperWindowTitle || search.Examine(window, title);
  });
}

ORN_API BOOL CALLBACK WinEnumDaChild(HWND window, LPARAM bds) {
  return ServeJob<TitleSearch>(bds, [&](TitleSearch& search) { return search.Examine(window, WindowTitle(window)); });
}

std::wstring WindowTitle(HWND window) {
  wchar_t title[kMaxTitleLength + 1];
  return std::wstring(title, GetWindowTextW(window, title, std::size(title)));
}

std::wstring WindowClassName(HWND window) {
  wchar_t name[kMaxClassNameLength + 1];
  return std::wstring(name, GetClassNameW(window, name, std::size(name)));
}

DWORD WindowProcessId(HWND window) {
  DWORD id = 0;
  GetWindowThreadProcessId(window, &id);
  return id;
}

HWND TopLevelAncestor(HWND window) {
  while (const HWND parent = GetParent(window)) window = parent;
  return window;
}

std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> windows;
  const auto collect = [](HWND window, LPARAM list) -> BOOL {
    try {
      reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
      return TRUE;
    } catch (const std::bad_alloc&) {
      return FALSE;
    }
  };
  EnumWindows(collect, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

std::wstring FormatWinId(HWND window) {
  return std::wstring(kWinIdPrefix) + Widen(Format("%08X", static_cast<unsigned>(WindowNumber(window))));
}

bool IsWinId(std::wstring_view text) { return text.size() == kWinIdLength && text.starts_with(kWinIdPrefix); }

HWND ParseWinId(std::wstring_view text) {
  if (!IsWinId(text)) return nullptr;
  const HWND window = WindowFromNumber(BaseTextToInt(text.substr(kWinIdPrefix.size()), 16).value_or(0));
  return IsWindow(window) ? window : nullptr;
}

bool MatchWindowTitle(std::wstring_view title, std::wstring_view pattern) {
  const bool anyStart = pattern.size() >= 2 && pattern.front() == '~';
  const bool toTheEnd = pattern.size() >= 2 && pattern.back() == '~';
  const auto wanted = Truncated(pattern.substr(anyStart, pattern.size() - anyStart - toTheEnd), kMaxTitleLength);
  if (!anyStart) return toTheEnd ? title == wanted : title.starts_with(wanted);
  return !wanted.empty() && (toTheEnd ? title.ends_with(wanted) : title.find(wanted) != title.npos);
}

HWND FindTopLevelWindow(BDS& bds, std::wstring_view name) {
  if (IsWinId(name)) return ParseWinId(name);
  TitleSearch search{name};
  Enumerate(bds, WinEnumFuncx, search);
  return search.found;
}

HWND FindChildWindow(BDS& bds, HWND parent, std::wstring_view pattern) {
  TitleSearch search{pattern};
  if (parent) Enumerate(bds, WinEnumDaChild, search, parent);
  return search.found;
}

HWND FindWindowByName(BDS& bds, std::wstring_view name, int retries) {
  if (name.empty()) return bds.host.dialogOwner;
  for (int pass = 0;; ++pass) {
    const HWND window = FindTopLevelWindow(bds, name);
    if (window || IsWinId(name) || pass >= retries) return window;
    TimedMessageWait(bds, kPauseBetweenPasses);
    if (bds.run.exitRequested) return nullptr;
  }
}

HWND FindWindowRetrying(BDS& bds, std::wstring_view name) {
  return FindWindowByName(bds, name, bds.settings.windowSearchRetries);
}

std::wstring WindowNameArgument(const Call& call, int position) {
  if (Is(call.Arg(position), ORN_UNICODE)) return std::wstring(call.Text<wchar_t>(position));
  return Widen(call.bds, call.Text<char>(position));
}

HWND RequireWindow(Call& call, int position, Message notFound, Search search) {
  const std::wstring name = WindowNameArgument(call, position);
  const HWND window =
      search == Search::Retrying ? FindWindowRetrying(call.bds, name) : FindWindowByName(call.bds, name);
  if (!window) call.Fail(notFound);
  return window;
}

HWND RequireChildWindow(Call& call, HWND parent, int position, Message notFound) {
  const HWND child = FindChildWindow(call.bds, parent, WindowNameArgument(call, position));
  if (!child) call.Fail(notFound);
  return child;
}
