#include "core/diagnostics/support_page.h"

#include <windows.h>

#include <shellapi.h>

#include "base/file_io.h"
#include "base/paths.h"
#include "core/script/pump.h"

namespace {

constexpr size_t kMaxCommandLength = 2049;

std::string ClassValue(const std::string& key) {
  char text[kMaxCommandLength + 1];
  DWORD size = sizeof text;
  const auto status = RegGetValueA(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, text, &size);
  return status == ERROR_SUCCESS && size > 0 ? text : "";
}

std::string OpenCommand(const std::string& type) {
  return type.empty() ? "" : ClassValue(type + R"(\shell\open\command)");
}

std::string RegisteredBrowser() {
  for (const std::string& type : {std::string("http"), ClassValue(".htm"), std::string(".htm")}) {
    if (std::string command = OpenCommand(type); !command.empty()) return command;
  }
  char command[kMaxCommandLength + 1];
  GetProfileStringA("Extensions", "htm", "", command, sizeof command);
  return command;
}

bool ShellOpen(const BDS& bds, const std::string& what, const char* parameters) {
  constexpr intptr_t kLastFailure = 32;
  const HINSTANCE outcome = ShellExecuteA(bds.host.window, "open", what.c_str(), parameters, nullptr, SW_SHOW);
  return reinterpret_cast<intptr_t>(outcome) > kLastFailure;
}

std::wstring ShortcutFolder() {
  for (const wchar_t* variable : {L"TMP", L"TEMP", L"HOMEPATH"}) {
    if (std::wstring folder = EnvironmentValue(variable); !folder.empty()) return folder;
  }
  return WindowsDirectory();
}

void OpenThroughShortcut(BDS& bds, const std::string& address) {
  const std::wstring file = JoinPath(ShortcutFolder(), L"$KTRTEMP.URL");
  const Finally remove([&] { DeleteFileW(file.c_str()); });
  if (!WriteAll(OpenForWriting(file, CREATE_ALWAYS).Get(), "[InternetShortcut]\r\nURL=" + address)) return;

  SHELLEXECUTEINFOW start{.cbSize = sizeof start,
                          .fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOCLOSEPROCESS,
                          .hwnd = bds.host.window,
                          .lpFile = file.c_str(),
                          .nShow = SW_SHOW};
  if (!ShellExecuteExW(&start) || !start.hProcess) return;
  const UniqueHandle process(start.hProcess);
  if (bds.settings.inputIdleWait > 0) WaitForInputIdle(process.Get(), bds.settings.inputIdleWait);
  WaitPumping(bds, process.Get(), INFINITE);
}

}  // namespace

std::optional<std::string> GetBrowserCommand() {
  if (!OpenCommand("InternetShortcut").empty()) return "";
  const std::string command = RegisteredBrowser();
  if (command.empty()) return std::nullopt;
  if (command.front() == '"') return command.substr(1, command.find('"', 1) - 1);
  return command.front() == ' ' ? command : command.substr(0, command.find(' '));
}

void OpenUrl(BDS& bds, const std::string& browser, const std::string& address) {
  if (address.empty() || ShellOpen(bds, address, nullptr)) return;
  if (browser.empty() || !ShellOpen(bds, browser, address.c_str())) OpenThroughShortcut(bds, address);
}
