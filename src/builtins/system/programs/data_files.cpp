/*
 * Turns a command into a command line and runs it, in the way of the old WIN.INI associations.
 * RunDataFile has the command split into name, extension and arguments; a program is started as
 * named, while any other file needs an association that leads to a program. The launch itself is
 * done by BeginLaunch, StartProcess and FinishLaunch, in that order.
 */
#include "builtins/system/programs/data_files.h"

#include "base/paths.h"
#include "builtins/system/programs/launch.h"

namespace {

constexpr size_t kMaxExtension = 4;
constexpr size_t kShortestAssociation = 6;

bool IsProgramExtension(std::wstring_view extension) {
  return std::ranges::any_of(std::array{L"EXE", L"COM", L"BAT", L"PIF"},
                             [&](const wchar_t* known) { return EqualsNoCase(extension, known); });
}

struct CommandParts {
  std::wstring name;  // with the extension's dot
  std::wstring extension;
  std::wstring arguments;
};

// The dot counts only in the last part of a path and before the first blank. `C:\a.b\prog x` gives
// the name `C:\a.b\prog` and the arguments `x`; `edit notes.txt` gives `edit` and `notes.txt`.
CommandParts SplitCommand(const std::wstring& command) {
  const size_t last = command.find_last_of(L"./:\\");
  const size_t dot = last != command.npos && command[last] == '.' ? last : command.npos;
  if (const size_t blank = command.find(' '); dot == command.npos || blank < dot) {
    return {command.substr(0, blank), {}, blank == command.npos ? L"" : command.substr(blank + 1)};
  }
  // Up to four characters are taken, so the blank after a shorter extension may be among them.
  // `notes.txt /p` first gives `txt ` with its blank, which is then removed, and `/p` is left as
  // the arguments.
  std::wstring extension = command.substr(dot + 1, kMaxExtension);
  const std::wstring arguments = command.substr(dot + 1 + extension.size());
  if (extension.size() == kMaxExtension && extension.back() == ' ') extension.pop_back();
  return {command.substr(0, dot + 1), extension, arguments};
}

std::wstring IniAssociation(const wchar_t* extension) {
  wchar_t text[2050];
  return {text, GetProfileStringW(L"EXTENSIONS", extension, L"", text, std::size(text))};
}

// An association such as "notepad.exe ^.txt" has "^" for the file's name up to its first dot.
std::optional<std::wstring> AssociatedCommand(const std::wstring& command, const std::wstring& extension) {
  std::wstring association = IniAssociation(extension.c_str());
  // The entry for `*` names a program alone, so the file is added: `view.exe` becomes `view.exe
  // ^.txt`, and for notes.txt `view.exe notes.txt`.
  if (association.empty()) association = IniAssociation(L"*") + L" ^." + extension;
  if (association.size() < kShortestAssociation) return std::nullopt;
  std::wstring filled;
  for (const wchar_t c : association) filled += c == '^' ? command.substr(0, command.find('.')) : std::wstring(1, c);
  const std::wstring_view line = TrimLeft<wchar_t>(filled);
  // The first word must name a program. This also turns away the case where neither entry exists:
  // ` ^.txt` has six characters and passes the length check, but it yields only the data file's
  // own name.
  if (!IsProgramExtension(SplitPath(line.substr(0, line.find(' '))).extension)) return std::nullopt;
  return std::wstring(line);
}

std::optional<std::wstring> DataFileCommand(const std::wstring& command, bool addExe) {
  const auto [name, extension, arguments] = SplitCommand(command);
  if (IsProgramExtension(extension)) return name + extension + L' ' + arguments;
  if (extension.empty() && addExe) return name + L".EXE " + arguments;
  return AssociatedCommand(command, extension);
}

}  // namespace

bool RunDataFile(BDS& bds, int showCommand, std::string_view command, bool addExe, bool wait) {
  if (command.empty()) return false;
  const auto commandLine = DataFileCommand(Widen(command), addExe);
  if (!commandLine) return Fail(bds, Message::WinExecNoApplicationDefinedDataFile);
  const HCURSOR cursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  // Puts the old cursor back on every way out, also after a failed start.
  const Finally restoreCursor([&] { SetCursor(cursor); });
  // Has to come before the start, as it clears the exit code that FinishLaunch may set.
  BeginLaunch(bds, showCommand);
  const auto started = StartProcess(bds, {.commandLine = *commandLine, .showCommand = showCommand});
  if (!started) return Fail(bds, Message::WinExecFailed);
  FinishLaunch(bds, *started, wait);
  return true;
}
