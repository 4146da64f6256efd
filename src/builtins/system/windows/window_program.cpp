#include "builtins/system/windows/window_program.h"

#include "base/owners.h"
#include "base/paths.h"
#include "builtins/system/programs/process_list.h"
#include "builtins/system/windows/window_names.h"
#include "core/script/pump.h"

namespace {

constexpr ULONGLONG kIdleWaitSlice = 100;

bool IsAnyOf(std::wstring_view name, std::initializer_list<std::wstring_view> names) {
  return std::ranges::any_of(names, [&](std::wstring_view known) { return EqualsNoCase(name, known); });
}

}  // namespace

std::wstring GetWindowExeName(BDS& bds, HWND window) {
  const auto failed = [&](const char* call) {
    ReportLastError(bds, GetLastError(), call);
    return std::wstring();
  };
  if (!IsWindow(window)) return failed("IsWindow");
  if (window == bds.host.dialogOwner) return ModuleFileName(nullptr);
  const DWORD id = WindowProcessId(window);
  if (id == 0) return failed("GetWindowThreadProcessId");

  for (const ProcessEntry& process : ListProcesses(bds, Tell::SettingsFile).value_or(ProcessList())) {
    if (process.id == id) return EqualsNoCase(process.name, L"ntvdm") ? std::wstring(k16BitProgramName) : process.name;
  }
  return {};
}

bool IsConsoleWindow(HWND window) {
  if (IsAnyOf(WindowClassName(window), {L"ConsoleWindowClass", L"tty", L"woa"})) return true;
  const std::wstring module = ModuleFileName(reinterpret_cast<HMODULE>(GetWindowLongPtrW(window, GWLP_HINSTANCE)));
  return IsAnyOf(SplitPath(module).fileName, {L"winoa386.mod", L"winoldap.mod"});
}

bool WaitWindowProcessIdle(BDS& bds, HWND window, DWORD milliseconds) {
  const ULONGLONG end = milliseconds == INFINITE ? ULLONG_MAX : GetTickCount64() + milliseconds;
  while (!bds.run.exitRequested) {
    // Opened anew each time, so that the wait ends when the window goes.
    const UniqueHandle process(OpenProcess(PROCESS_QUERY_INFORMATION | SYNCHRONIZE, FALSE, WindowProcessId(window)));
    if (!process) return false;
    const ULONGLONG left = end - std::min(end, GetTickCount64());
    const DWORD result = WaitForInputIdle(process.Get(), static_cast<DWORD>(std::min(left, kIdleWaitSlice)));
    if (result != WAIT_TIMEOUT || left <= kIdleWaitSlice) return result == 0;
    PumpMessages(bds);
  }
  return false;
}
