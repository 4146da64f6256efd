// orn.exe: runs a script from the command line. It uses nothing but the public headers and the engine's exports.
#include <windows.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>

#include "console.h"
#include "display.h"
#include "instance.h"
#include "orn/encoded_script.h"
#include "orn/orn.h"
#include "output.h"
#include "stops.h"

namespace {

constexpr wchar_t kUsage[] =
    LR"(Usage: orn [--batch] SCRIPT [ARG...]
       orn --encode SCRIPT OUTPUT [CODE]
       orn --encode=unchecked SCRIPT OUTPUT
       orn -h | --help | --version

Runs an ORN script. The arguments become param1 to paramN, and their count param0.

  --batch   show no message boxes or error dialogs; write them to standard error, an
            error as FILE:LINE: NUMBER: MESSAGE with the failing line below it; and
            cancel each dialog that would wait for an answer. Without a display this is on.
  --encode  write an encoded copy, which asks for CODE when one is given, and which a
            check value guards against damage, unless it is unchecked. This hides the
            text from a casual reader; it is not encryption. OUTPUT is replaced only once
            the whole copy is written.

Output to a file or a pipe is written in blocks, at most 50 ms after its line, and always
before what follows on standard error.

Ctrl+C and Ctrl+Break stop the script after the statement in progress; a second one ends
orn at once.

Exit status: 0 when the script ran to its end, Exit or Return; 1 when an error, Cancel,
Terminate or Ctrl+C stopped it, always with a line on standard error; 2 for bad usage or a
script that cannot be read or started; 3 when output could not be written, said on standard
error unless standard output was a pipe that its reader closed.)";

enum ExitStatus { kFinished = 0, kStopped = 1, kNotStarted = 2, kOutputFailed = 3 };

enum HostRow { kRowEnd = ORN_HOST_ROW_INTCONTROL_8, kRowVersion = ORN_HOST_ROW_VERSION, kRowEcho };

// The engine calls the first two by number; their names cannot be written in a script.
constexpr KeywordEntry kKeywords[] = {
    {kRowEnd, ORN_KIND_FUNCTION, 0, ORN_COUNTS(0, 0), 4, "?end"},
    {kRowVersion, ORN_KIND_FUNCTION, 0, ORN_COUNTS(0, 0), 8, "?version"},
    {kRowEcho, ORN_KIND_FUNCTION, ORN_ARG_CALL_TEXT, ORN_COUNTS(1, 0), 4, "echo"},
    {},
};

ConsoleOutput* output = nullptr;
std::unique_ptr<BoxLog> boxLog;

// An Exit in a called file reaches the caller only as "already reported", so it is noted when that file ends.
bool calledFileExited = false;
bool errorPrinted = false;

// An error as compilers tell theirs: "FILE:LINE: in function NAME: NUMBER: MESSAGE", then the failing line and the
// additional text.
std::wstring ErrorHeading(const BoxLog::Box& error) {
  std::wstring heading = FromCurrentFolder(ToWide(error.file));
  if (error.line > 0) heading += L':' + std::to_wstring(error.line);
  if (!error.function.empty()) heading += L": in function " + ToWide(error.function);
  std::wstring message = ToWide(error.caption);
  // An error in an Execute statement reads as any other; the failing line below shows the statement.
  if (constexpr std::wstring_view kExecute = L"EXECUTE::"; message.starts_with(kExecute))
    message.erase(0, kExecute.size());
  if (const size_t wide = message.find(L":  "); wide != std::wstring::npos) message.erase(wide + 1, 1);
  return heading + L": " + message;
}

void PrintLoggedBoxes() {
  if (!boxLog) return;
  for (const BoxLog::Box& box : boxLog->TakeNewBoxes()) {
    const bool isError = !box.file.empty();
    errorPrinted |= isError;
    if (isError) output->PrintLine(STD_ERROR_HANDLE, ErrorHeading(box));
    if (!isError && !box.caption.empty()) output->PrintLine(STD_ERROR_HANDLE, ToWide(box.caption));
    for (const std::string& text : {box.text, box.info}) {
      if (!text.empty()) output->PrintLine(STD_ERROR_HANDLE, ToWide(text));
    }
  }
}

// Before a line of Echo. Where the two streams meet, boxes logged before it go out before it, which costs a look at
// the log's size for every line. Elsewhere no order shows, and a look in each tick of the clock keeps them as prompt,
// and a failure to write them as quickly met.
void PrintBoxesBeforeLine() {
  static ULONGLONG lastLook = 0;
  const ULONGLONG now = GetTickCount64();
  if (!output->ErrorsJoinOutput() && now == lastLook) return;
  lastLook = now;
  PrintLoggedBoxes();
}

bool IsPassedOn(int64_t error) { return error == ORN_END_IN_CALLED_SCRIPT || error == ORN_END_IN_FUNCTION; }

void NoteCall(const ExtenderServices& services, const ExtenderValue* arguments) {
  const bool failed = reinterpret_cast<intptr_t>(arguments[2].pointer) < 0;
  const int64_t error = services.dllServices(services.engine, ORN_SERVICE_LAST_ERROR, nullptr, nullptr, 0, nullptr);
  if (!failed || !IsPassedOn(error)) calledFileExited = failed && error == ORN_END_EXIT;
}

int ServeEngine(HWND, uint64_t, uint32_t, uint32_t request, AnswerProc* answer, ExtenderServices* services, uint32_t*,
                ExtenderValue* arguments, int, ExtenderValue*) {
  ExtenderValue result{.integer = 1, .flags = ORN_INT};
  if (request == ORN_NOTICE_CALL) NoteCall(*services, arguments);
  if (request == kRowVersion) result = {.flags = ORN_STRING, .pointer = ORN_VERSION};
  if (request == kRowEcho) {
    PrintBoxesBeforeLine();
    output->PrintLine(STD_OUTPUT_HANDLE, ArgumentText(arguments[0]));
  }
  // Output that cannot be written ends the run as soon as it is known.
  const bool failed = output->FirstFailure().code != ERROR_SUCCESS;
  return answer(failed ? ORN_STATUS_STOP : ORN_STATUS_OK, nullptr, services, &result);
}

std::string ReadScript(const std::wstring& name) {
  auto bytes = ReadFileBytes(name);
  if (!bytes && GetLastError() == ERROR_BAD_FILE_TYPE) {
    throw std::runtime_error("cannot read " + ToCodePage(name) + ": it is a device or a pipe, not a file");
  }
  const std::string cause = bytes ? "" : ToCodePage(SystemMessage());
  if (!bytes) throw std::runtime_error("cannot read " + ToCodePage(name) + ": " + cause);
  return std::move(*bytes);
}

std::string FullName(const std::wstring& name) {
  std::wstring full(GetFullPathNameW(name.c_str(), 0, nullptr, nullptr), L'\0');
  full.resize(GetFullPathNameW(name.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr));
  return ToCodePage(full);
}

// As 8-bit text where that loses nothing.
void SetParameters(const Instance& engine, std::span<const std::wstring> arguments) {
  std::wstring line;
  for (const std::wstring& argument : arguments) {
    line += L" \"";
    for (const wchar_t c : argument) line.append(c == '"' ? 2 : 1, c);
    line += L'"';
  }
  const std::string narrow = ToCodePage(line);
  engine.Service(ORN_SERVICE_PARSE_COMMAND_LINE, ToWide(narrow) == line ? narrow.c_str() : nullptr, line.c_str());
}

ExitStatus Outcome(const Instance& engine) {
  const int64_t error = engine.Service(ORN_SERVICE_LAST_ERROR);
  const bool exited = error == ORN_END_EXIT || error == ORN_END_BY_HOST || (IsPassedOn(error) && calledFileExited);
  return exited || engine.Service(ORN_SERVICE_LAST_RESULT) != 0 ? kFinished : kStopped;
}

// For a run that stopped without an error that was shown: Terminate, a Cancel that no handler took or a request to
// stop, also in a called file or a function, which pass on the stop as one already reported.
std::wstring WhyStopped(int64_t error) {
  constexpr int64_t kFirstControlCode = 9000;
  constexpr int64_t kCancel = 9999;
  if (error == kCancel) return L"orn: the script was cancelled";
  if (StoppedByUser()) return L"orn: the script was stopped by Ctrl+C";
  if (error == 0 || error >= kFirstControlCode) return L"orn: the script was stopped";
  return L"orn: the script stopped on error " + std::to_wstring(error);
}

// Batch mode cannot run without its log, which shows boxes and errors.
std::unique_ptr<BoxLog> MakeBoxLog(bool batch) {
  try {
    return std::make_unique<BoxLog>();
  } catch (const std::runtime_error&) {
    if (batch) throw;
    return nullptr;
  }
}

// The engine does not start UTF-16 text whose first character is a NUL, which ends it, and tells the host nothing.
// What is wrong with it, if that is so.
std::optional<std::string> EmptyUtf16Text(std::string_view script) {
  const bool marked = script.starts_with("\xFF\xFE") || script.starts_with("\xFE\xFF");
  if (!marked || script.size() < 3 || script[2] != '\0' || (script.size() > 3 && script[3] != '\0')) return {};
  return script.size() == 3 ? "its UTF-16 text is half a character"
                            : "its UTF-16 text ends at a NUL before its first character";
}

// As the engine reports such text in a called file.
[[noreturn]] void RefuseEmptyUtf16Text(const Instance& engine, const std::wstring& name, const std::string& fault) {
  constexpr uint32_t kExecutionError = 111;
  constexpr uint32_t kNotConvertible = 215;
  output->PrintLine(STD_ERROR_HANDLE, FromCurrentFolder(ToWide(FullName(name))) + L": " +
                                          std::to_wstring(kExecutionError) + L": " +
                                          ToWide(engine.MessageText(kExecutionError)));
  output->PrintLine(STD_ERROR_HANDLE, ToWide(engine.MessageText(kNotConvertible)));
  throw std::runtime_error("cannot start " + ToCodePage(name) + ": " + fault);
}

ExitStatus RunScript(std::span<const std::wstring> words, bool batch) {
  std::string script = ReadScript(words[0]);
  boxLog = MakeBoxLog(batch);
  if (boxLog) PrintBoxesAsLogged(boxLog->Watch(), PrintLoggedBoxes);
  Instance engine(ServeEngine, kKeywords, reinterpret_cast<uint64_t>(GetModuleHandleW(nullptr)));
  // With a display the log mode stays off, but a script that turns it on without naming a file is heard too.
  constexpr int kKeepLogMode = -1;
  if (boxLog) engine.Service(ORN_SERVICE_SET_LOG_MODE, boxLog->Name(), nullptr, batch ? 1 : kKeepLogMode);
  engine.Service(ORN_SERVICE_SET_VERSION, "orn " ORN_VERSION, "The ORN console host");
  engine.Service(ORN_SERVICE_SET_SCRIPT_FILE, FullName(words[0]).c_str());
  engine.Service(ORN_SERVICE_SET_NOTICES, nullptr, nullptr, ORN_NOTIFY_CALL);
  SetParameters(engine, words.subspan(1));

  const bool isPlain = !OrnIsEncodedForm(script[0]) ||
                       engine.Service(ORN_SERVICE_DECODE_SCRIPT, script.data(), nullptr, 0, std::ssize(script));
  if (const auto fault = isPlain ? EmptyUtf16Text(script) : std::nullopt)
    RefuseEmptyUtf16Text(engine, words[0], *fault);
  // With a line to pass, even an empty script ends as one that ran.
  if (script.empty() || script[0] == '\0' || script == "\xFF\xFE" || script == "\xFE\xFF") script = ";";
  if (!StopsGoTo(engine.Engine())) {
    StopsGoTo(nullptr);
    output->PrintLine(STD_ERROR_HANDLE, L"orn: stopped by Ctrl+C before the script started");
    return kStopped;
  }
  const bool ran = isPlain && engine.Run(script);
  StopsGoTo(nullptr);
  if (!ran) throw std::runtime_error("cannot start " + ToCodePage(words[0]));
  // A status of 1 always comes with a line that tells why.
  const ExitStatus status = Outcome(engine);
  PrintLoggedBoxes();
  const bool outputFailed = output->FirstFailure().code != ERROR_SUCCESS;
  if (status == kStopped && !errorPrinted && !outputFailed) {
    output->PrintLine(STD_ERROR_HANDLE, WhyStopped(engine.Service(ORN_SERVICE_LAST_ERROR)));
  }
  return status;
}

std::string AnsiText(std::string bytes) {
  const bool bigEndian = bytes.starts_with("\xFE\xFF");
  if (!bigEndian && !bytes.starts_with("\xFF\xFE")) return bytes.c_str();
  std::wstring wide;
  for (size_t at = 2; at + 1 < bytes.size(); at += 2) wide += MAKEWORD(bytes[at + bigEndian], bytes[at + !bigEndian]);
  return ToCodePage(wide.c_str());
}

// Told with the usage.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

ExitStatus Encode(std::span<const std::wstring> words, bool checked) {
  if (words.size() < 2 || words.size() > (checked ? 3 : 2)) throw UsageError("wrong arguments for --encode");
  std::string body = AnsiText(ReadScript(words[0]));
  const std::string code = words.size() > 2 ? ToCodePage(words[2]) : "";

  char header[ORN_ENCODED_HEADER_SIZE + 1] = {ORN_FORM_UNCHECKED};
  if (checked) {
    std::snprintf(header, sizeof header, ORN_ENCODED_HEADER_FORMAT,
                  code.empty() ? ORN_FORM_CHECKED : ORN_FORM_PROTECTED, OrnCheckValue(body.data(), body.size()));
  }
  OrnTransformBody(body.data(), body.size(), code.data(), code.size(), 1);
  if (Interrupted()) {
    output->PrintLine(STD_ERROR_HANDLE, L"orn: stopped by Ctrl+C before " + words[1] + L" was written");
    return kStopped;
  }
  if (!WriteFileBytes(words[1], header + body)) {
    const std::string cause = ToCodePage(SystemMessage());
    throw std::runtime_error("cannot write " + ToCodePage(words[1]) + ": " + cause);
  }
  return kFinished;
}

// A Ctrl+C that came while the host did something other than run a script, which could not have ignored it.
ExitStatus AfterInterruption(ExitStatus status) {
  if (status != kFinished || !Interrupted()) return status;
  output->PrintLine(STD_ERROR_HANDLE, L"orn: stopped by Ctrl+C");
  return kStopped;
}

ExitStatus Main(std::span<const std::wstring> words) {
  bool batch = !HasDisplay();
  for (; !words.empty() && words[0].size() > 1 && words[0].starts_with(L'-'); words = words.subspan(1)) {
    const std::wstring& option = words[0];
    if (option == L"--help" || option == L"-h" || option == L"--version") {
      output->PrintLine(STD_OUTPUT_HANDLE, option == L"--version" ? L"orn " ORN_VERSION : kUsage);
      return AfterInterruption(kFinished);
    }
    if (option == L"--encode" || option == L"--encode=unchecked")
      return AfterInterruption(Encode(words.subspan(1), option == L"--encode"));
    if (option != L"--batch") throw UsageError("unknown option " + ToCodePage(option));
    batch = true;
  }
  if (words.empty()) throw UsageError("no script given");
  return RunScript(words, batch);
}

// The status once all output is written. A failed write makes it kOutputFailed, and is told in a last line, except
// when the reader of the output pipe went away: then the run ends without a word, as a Unix tool ends on SIGPIPE.
ExitStatus OutputStatus(ExitStatus status) {
  output->Flush();
  const ConsoleOutput::Failure failure = output->FirstFailure();
  if (failure.code == ERROR_SUCCESS) return status;
  const bool readerLeft =
      failure.stream == STD_OUTPUT_HANDLE &&
      (failure.code == ERROR_BROKEN_PIPE || failure.code == ERROR_NO_DATA || failure.code == ERROR_PIPE_NOT_CONNECTED);
  if (!readerLeft) {
    const wchar_t* stream = failure.stream == STD_OUTPUT_HANDLE ? L"standard output" : L"standard error";
    output->PrintLine(STD_ERROR_HANDLE,
                      L"orn: cannot write to " + std::wstring(stream) + L": " + SystemMessage(failure.code));
  }
  return kOutputFailed;
}

ExitStatus MainCaught(std::span<const std::wstring> words) {
  try {
    const ExitStatus status = Main(words);
    PrintLoggedBoxes();
    return status;
  } catch (const std::exception& failure) {
    PrintLoggedBoxes();
    output->PrintLine(STD_ERROR_HANDLE, L"orn: " + ToWide(failure.what()));
    if (dynamic_cast<const UsageError*>(&failure)) output->PrintLine(STD_ERROR_HANDLE, kUsage);
    return kNotStarted;
  }
}

}  // namespace

int wmain(int count, wchar_t** arguments) {
  ConsoleOutput console;
  output = &console;
  WatchForStops(console, kStopped);
  const ExitStatus status = OutputStatus(MainCaught(std::vector<std::wstring>(arguments + 1, arguments + count)));
  EndWatching();
  return status;
}
