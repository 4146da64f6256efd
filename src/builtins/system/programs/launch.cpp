/*
 * Starts programs for the rest of the engine and explains failures. StartProgram hands a request
 * to a Launcher, which tries the registered path, the command as given, the document's association
 * and a shortcut in turn, and keeps the error of each attempt. Apart from the shell's handling of
 * a shortcut, the attempts go through StartProcess, which checks lengths and directories first.
 * Callers use BeginLaunch before a start and FinishLaunch after it; the two share the exit code in
 * the settings.
 */
#include "builtins/system/programs/launch.h"

#include <windows.h>

#include <shellapi.h>

#include "base/paths.h"
#include "base/program_trust.h"
#include "builtins/files/shortcuts.h"
#include "builtins/system/programs/associations.h"
#include "core/diagnostics/error_info.h"
#include "core/diagnostics/message_texts.h"
#include "core/hooks.h"
#include "core/script/pump.h"

namespace {

constexpr size_t kMaxCommandLine = 8193;
// Borrowed as the mark of a name or command line that is too long; Launcher compares against it to
// stop trying.
constexpr DWORD kCommandLineTooLong = ERROR_FILENAME_EXCED_RANGE;

// Puts a program's own directories in front of PATH until the end of the scope.
class PathPrefix {
 public:
  explicit PathPrefix(std::wstring directories) {
    if (directories.empty()) return;
    if (!directories.ends_with(';')) directories += ';';
    const std::wstring path = EnvironmentValue(L"PATH");
    // PATH already begins with these directories, so there is nothing to add and nothing to
    // restore.
    if (StartsWithNoCase(path, directories)) return;
    // A semicolon at the start of PATH is dropped, since `directories` already ends with one:
    // `C:\App;` and `;C:\Win` give `C:\App;C:\Win`.
    const std::wstring longer = directories + path.substr(path.starts_with(';'));
    // The program then gets the PATH there is, rather than one cut short.
    if (longer.size() > kLongestVariableText) return;
    previous_ = path;
    SetEnvironmentVariableW(L"PATH", longer.c_str());
  }
  PathPrefix(const PathPrefix&) = delete;
  ~PathPrefix() {
    // Acts only if the constructor changed PATH. A PATH that was empty before is removed by the
    // null pointer.
    if (previous_) SetEnvironmentVariableW(L"PATH", NullIfEmpty<wchar_t>(*previous_));
  }

 private:
  std::optional<std::wstring> previous_;
};

// The record of one way to start the program. It converts to true once that way has failed, since
// the subject is filled in only then; an attempt that was skipped stays false.
struct FailedAttempt {
  DWORD error = ERROR_SUCCESS;
  std::wstring subject;  // the command line, or the shortcut's file
  explicit operator bool() const { return !subject.empty(); }
  bool FoundNoProgram() const { return error == ERROR_FILE_NOT_FOUND || error == ERROR_BAD_EXE_FORMAT; }
};

// Empty when the system has no text for the error.
std::wstring Explain(const FailedAttempt& attempt) {
  UniqueLocal<wchar_t> message;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument is really the address of a pointer,
  // hence the cast. Ignoring inserts leaves %1 in the text for the loop below.
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 attempt.error, 0, reinterpret_cast<wchar_t*>(message.Receive()), 0, nullptr);
  if (!message || attempt.error == ERROR_SUCCESS) return {};
  std::wstring text = message.Get();
  text.erase(text.find_last_not_of(L"\r\n") + 1);
  // The search goes on after the inserted subject, so a %1 within the subject is not replaced
  // again, which could go on forever.
  for (size_t at = 0; (at = text.find(L"%1", at)) != text.npos; at += attempt.subject.size()) {
    text.replace(at, 2, attempt.subject);
  }
  if (attempt.error == kElevationRequired) {
    text += L"  " + std::wstring(SplitPath(ModuleFileName(nullptr)).fileName) +
            L" does not have sufficient elevation to run " + attempt.subject + L".  Use ShellExecute?";
  }
  return text;
}

// The attempts of one launch, and what became of each.
class Launcher {
 public:
  // The request is kept by reference and has to outlive the Launcher.
  Launcher(BDS& bds, const ProgramRequest& request) : bds_(bds), request_(request) {}

  std::optional<StartedProgram> Start() {
    if (TryAppPath()) return std::move(started_);
    // A registered program whose command line is too long ends the launch. Otherwise the first
    // success stops the chain, and the later attempts look at the errors that the earlier ones
    // left.
    if (appPath_.error != kCommandLineTooLong && (TryDirectly() || TryAssociation() || TryShortcut())) {
      return std::move(started_);
    }
    if (const std::wstring text = Explain(Culprit()); !text.empty() && bds_.errors.mode != ErrorMode::Off) {
      AddErrorInfo(bds_, Widen(MessageText(Message::WinExecError)) + L"\n\n    " + text);
    }
    return Fail(bds_, Message::WinExecFailed);
  }

 private:
  bool Try(FailedAttempt& record, const ProcessRequest& process) {
    started_ = StartProcess(bds_, process);
    // The error is read straight after the failed start, before another call can replace it.
    if (!started_) record = {GetLastError(), process.commandLine};
    return started_.has_value();
  }

  bool TryCommand(FailedAttempt& record, const std::wstring& commandLine) {
    return Try(record, {commandLine, request_.directory, request_.showCommand, request_.credentials});
  }

  bool TryAppPath() {
    const auto entry = AppPathsLookup(request_.program);
    if (!entry) return false;
    // The prefix must live until the process has been created, because a new process takes its
    // environment at that moment. PATH is restored on return.
    const PathPrefix prefix(entry->searchPath);
    return TryCommand(appPath_, CommandLine(entry->program, request_.parameters));
  }

  bool TryDirectly() { return TryCommand(direct_, CommandLine(request_.program, request_.parameters)); }

  bool TryAssociation() {
    // A bad format means that the file was found but is no program, so it may be a document. After
    // any other error an association would not help.
    if (direct_.error != ERROR_BAD_EXE_FORMAT) return false;
    const auto command = DocumentCommand(request_.program, request_.parameters, request_.directory);
    return command && TryCommand(association_, *command);
  }

  bool TryShortcut() {
    // If an association was tried, its error decides, and otherwise that of the direct start. A
    // program that was found but refused, for lack of rights for example, is not looked for as a
    // shortcut.
    if (!(association_ ? association_ : direct_).FoundNoProgram()) return false;
    const auto file = SearchSystemPath(request_.program, L".LNK");
    if (!file) return false;
    const auto link = ReadLink(*file);
    if (link && TryTargetOf(*link)) return true;
    // From here on, messages name the shortcut's file instead of its target's command line. The
    // error of the attempt at the target is kept.
    shortcut_.subject = *file;
    // The shell would start the program as the caller, and in the shortcut's directory even where that does not fit.
    if (request_.credentials || bds_.host.runAsToken || shortcut_.error == kCommandLineTooLong ||
        (link && !FitsShellDirectory(link->directory))) {
      return false;
    }
    return TryShell(*file);
  }

  std::optional<Shortcut> ReadLink(const std::wstring& file) {
    // Puts the error state back afterwards, so that an unreadable shortcut leaves no error of its
    // own.
    const Restorer noError(bds_.error);
    return ReadShortcut(bds_, file);
  }

  // What the shortcut says about arguments and directory goes before the request, which only fills
  // the gaps. The sound and the window follow the shortcut's show command.
  bool TryTargetOf(const Shortcut& link) {
    if (link.target.empty()) return false;
    BeginLaunch(bds_, link.showCommand);
    return Try(shortcut_,
               {CommandLine(link.target, link.arguments.empty() ? request_.parameters : link.arguments),
                link.directory.empty() ? request_.directory : link.directory, link.showCommand, request_.credentials});
  }

  bool TryShell(const std::wstring& file) {
    // The shell returns a process handle but no process id, so this number stands in for it.
    constexpr DWORD kUnknownProcessId = 1;
    if (!FitsShellLookup(file)) {
      shortcut_.error = kCommandLineTooLong;
      return false;
    }
    const std::wstring parameters(request_.parameters);
    SHELLEXECUTEINFOW shell{.cbSize = sizeof shell,
                            .fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI,
                            .hwnd = bds_.host.window,
                            .lpFile = file.c_str(),
                            .lpParameters = parameters.c_str(),
                            .lpDirectory = NullIfEmpty(request_.directory),
                            .nShow = request_.showCommand};
    // The shell can succeed without starting a new process. The handle is then null, which
    // FinishLaunch allows for.
    if (ShellExecuteExW(&shell)) {
      started_ = StartedProgram{UniqueHandle(shell.hProcess), kUnknownProcessId};
    } else {
      shortcut_.error = GetLastError();
    }
    return started_.has_value();
  }

  // The attempt whose failure tells the user most.
  const FailedAttempt& Culprit() const {
    // An association's error comes first, as the file was found by then. Next is a direct error
    // other than finding no program, then the shortcut if the request named a .LNK file. Failing
    // these, the registered path is blamed before the direct start.
    if (association_.error != ERROR_SUCCESS) return association_;
    if (direct_.error != ERROR_SUCCESS && !direct_.FoundNoProgram()) return direct_;
    if (shortcut_ && EqualsNoCase(SplitPath(request_.program).extension, L"LNK")) return shortcut_;
    return appPath_ ? appPath_ : direct_;
  }

  BDS& bds_;
  const ProgramRequest& request_;
  std::optional<StartedProgram> started_;
  FailedAttempt appPath_, direct_, association_, shortcut_;
};

}  // namespace

void BeginLaunch(BDS& bds, int showCommand) {
  bds.settings.runExitCode = kNoExitCode;
  if (showCommand != SW_HIDE) PlayEngineSound(bds, "StartProgram");
}

std::optional<StartedProgram> StartProcess(BDS& bds, const ProcessRequest& request) {
  if (request.commandLine.size() > kMaxCommandLine) {
    SetLastError(kCommandLineTooLong);
    return std::nullopt;
  }
  // Wine would start the program in the Windows directory, or garble its name, and say that it started.
  if (!request.directory.empty() && !FitsCurrentDirectory(request.directory.c_str())) {
    SetLastError(ERROR_DIRECTORY);
    return std::nullopt;
  }
  PROCESS_INFORMATION started{};
  if (!LaunchProcess(bds, request, started)) return std::nullopt;
  // The thread handle is not needed and is closed on return; the process handle passes to the
  // caller.
  const UniqueHandle thread(started.hThread);
  return StartedProgram{UniqueHandle(started.hProcess), started.dwProcessId};
}

int FinishLaunch(BDS& bds, const StartedProgram& program, bool wait) {
  if (!program.process) return kNoExitCode;
  // This wait applies even when the caller does not wait for the program to end.
  if (bds.settings.inputIdleWait != 0) WaitForInputIdle(program.process.Get(), bds.settings.inputIdleWait);
  if (!wait) return kNoExitCode;
  WaitPumping(bds, program.process.Get(), INFINITE);
  // The starting value remains if the exit code cannot be read.
  DWORD exitCode = kNoExitCode;
  GetExitCodeProcess(program.process.Get(), &exitCode);
  return bds.settings.runExitCode = static_cast<int>(exitCode);
}

std::optional<StartedProgram> StartProgram(BDS& bds, const ProgramRequest& request) {
  return Launcher(bds, request).Start();
}
