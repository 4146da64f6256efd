// Reading and writing text files line by line.
#include "builtins/files/open_files.h"

#include <variant>

#include "base/file_io.h"
#include "base/line_reader.h"
#include "builtins/files/encodings.h"
#include "core/diagnostics/error_info.h"
#include "core/diagnostics/statistics.h"
#include "core/language/call.h"
#include "core/script/pump.h"
#include "core/values/conversion.h"

namespace {

constexpr size_t kMaxOpenFiles = 128;
constexpr size_t kUnbufferedLineLimit = 1280;

enum class Mode { Read, Write, Append };

struct OpenFileSlot {
  UniqueHandle handle;
  Encoding encoding = Encoding::Ansi;

  // For reading
  std::variant<std::monostate, LineReader<char>, LineReader<wchar_t>> reader;
  bool wideLines = false;
  bool endReported = false;

  // For writing
  bool needsMark = false;

  bool IsForReading() const { return !std::holds_alternative<std::monostate>(reader); }
};

struct OpenFiles : AreaState {
  // Windows keeps the handles of files within 32 bits.
  std::unordered_map<int, OpenFileSlot> byHandle;
};

auto& Slots(BDS& bds) { return bds.State<OpenFiles>().byHandle; }

OpenFileSlot* SlotArgument(Call& call, Message notOpen) {
  auto& slots = Slots(call.bds);
  const auto found = slots.find(call.Int(1));
  if (found == slots.end()) return Fail(call.bds, notOpen);
  return &found->second;
}

// ---- Opening ----

std::optional<Mode> ParseMode(std::string_view text) {
  if (EqualsNoCase(text, "READ")) return Mode::Read;
  if (EqualsNoCase(text, "WRITE")) return Mode::Write;
  if (EqualsNoCase(text, "APPEND")) return Mode::Append;
  return std::nullopt;
}

Encoding ReadMark(HANDLE file) {
  char start[kMarkBytes];
  return EncodingOf(ReadChunk(file, start).value_or(""));
}

// Nothing while another program keeps readers out.
std::optional<Encoding> ProbeEncoding(CText<wchar_t> name) {
  const UniqueHandle file = OpenForReading(name, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  if (file) return ReadMark(file.Get());
  return GetLastError() == ERROR_SHARING_VIOLATION ? std::nullopt : std::optional(Encoding::Ansi);
}

OpenFileSlot OpenToAppend(CText<wchar_t> name, DWORD share) {
  auto encoding = ProbeEncoding(name);
  UniqueHandle file = OpenForWriting(name, OPEN_ALWAYS, share);
  if (file && !encoding) {
    // The other program may have let go between the two calls.
    file.Reset();
    encoding = ProbeEncoding(name);
    file = OpenForWriting(name, OPEN_ALWAYS, share);
  }
  return {std::move(file), encoding.value_or(Encoding::Ansi)};
}

OpenFileSlot TryOpen(const Settings& settings, CText<wchar_t> name, Mode mode) {
  const NoCriticalErrorBoxes quiet;
  if (mode == Mode::Read) return {OpenForReading(name, settings.readShareMode)};
  if (mode == Mode::Write) return {OpenForWriting(name, CREATE_ALWAYS, settings.writeShareMode)};
  return OpenToAppend(name, settings.writeShareMode);
}

struct FileOpenRetry {
  int64_t waits;
  DWORD milliseconds;
};

FileOpenRetry RetryRule(int seconds) {
  constexpr int kForever = -1;
  constexpr int kFewestWaits = 20;
  if (seconds == kForever) return {INT64_MAX, 1000};
  if (seconds > 0 && seconds < kFewestWaits) return {kFewestWaits, static_cast<DWORD>(seconds * 1000 / kFewestWaits)};
  return {seconds, 1000};
}

// Nothing when the file cannot be opened, which sets the error word, or when the run is told to end meanwhile.
std::optional<OpenFileSlot> OpenWhenFree(BDS& bds, CText<wchar_t> name, Mode mode, FileOpenRetry retry) {
  for (;;) {
    OpenFileSlot slot = TryOpen(bds.settings, name, mode);
    if (slot.handle) return slot;
    if (GetLastError() != ERROR_SHARING_VIOLATION || retry.waits-- <= 0) {
      return FailCall(bds, "CreateFile", Message::FileOpenOpenFailed);
    }
    TimedMessageWait(bds, retry.milliseconds);
    if (bds.run.exitRequested) return std::nullopt;
  }
}

void PrepareReading(OpenFileSlot& slot, int bufferSetting, bool wide) {
  const HANDLE file = slot.handle.Get();
  slot.wideLines = wide;
  char start[kMarkBytes];
  const std::string_view mark = ReadChunk(file, start).value_or("");
  slot.encoding = EncodingOf(mark);

  LineRules rules = {.bufferSize = 1, .lineLimit = kUnbufferedLineLimit};
  if (bufferSetting != 0) rules = {FileReadBufferSize(file, bufferSetting)};
  rules.endsAtCtrlZ = true;
  // A disk file ends, so its NULs can be left out freely; a device or a pipe may give nothing else for ever.
  rules.droppedNulsCount = !IsDiskFile(file);
  rules.bigEndian = slot.encoding == Encoding::BigEndian;
  if (slot.encoding == Encoding::Ansi) {
    // A pipe or a device cannot go back, so what was read in looking for a mark is read again from here.
    slot.reader.emplace<LineReader<char>>(file, rules, SeekTo(file, 0) ? std::string_view() : mark);
  } else {
    slot.reader.emplace<LineReader<wchar_t>>(file, rules);
  }
}

// A file with contents keeps its encoding.
void PrepareWriting(OpenFileSlot& slot, bool wide) {
  LARGE_INTEGER end;
  if (SetFilePointerEx(slot.handle.Get(), {}, &end, FILE_END) && end.QuadPart > 0) return;
  slot.encoding = wide ? Encoding::LittleEndian : Encoding::Ansi;
  slot.needsMark = wide;
}

bool RequireFreeSlot(BDS& bds) {
  return Slots(bds).size() < kMaxOpenFiles || Fail(bds, Message::FileOpenTooManyFilesOpen);
}

void FileOpen(Call& call) {
  BDS& bds = call.bds;
  const auto mode = ParseMode(call.Text<char>(2));
  const bool wide = call.Int(3) != 0;
  if (!RequireFreeSlot(bds)) return;
  if (!mode) return call.Fail(Message::FileOpenReadWriteNotProperly);

  // Script code that runs during a wait can open files too.
  auto slot = OpenWhenFree(bds, call.Text<wchar_t>(1), *mode, RetryRule(call.Int(4)));
  if (!slot || !RequireFreeSlot(bds)) return;
  mode == Mode::Read ? PrepareReading(*slot, bds.settings.fileReadBufferSize, wide) : PrepareWriting(*slot, wide);

  const int handle = HandleToLong(slot->handle.Get());
  // A slot with the same number is one whose handle was closed behind the engine's back, and must not close it again.
  OpenFileSlot& place = Slots(bds)[handle];
  place.handle.Release();
  place = std::move(*slot);
  call.Result().SetInt(handle, ORN_FILE);
}

void FileClose(Call& call) {
  if (!Slots(call.bds).erase(call.Int(1))) call.Fail(Message::FileCloseFileNotCurrentlyOpen);
}

// ---- Reading and writing ----

void ReturnLine(Call& call, std::string_view line, bool wide) {
  wide ? call.Return(Widen(call.bds, line)) : call.Return(line);
}

void ReturnLine(Call& call, std::wstring_view line, bool wide) {
  wide ? call.Return(line) : call.Return(Narrow(call.bds, line));
}

template <class Char>
void ReadLine(Call& call, OpenFileSlot& slot) {
  auto& reader = std::get<LineReader<Char>>(slot.reader);
  switch (reader.ReachedEnd() ? LineStatus::EndOfFile : reader.Next()) {
    case LineStatus::Line:
      return ReturnLine(call, reader.Line(), slot.wideLines);
    case LineStatus::EndOfFile:
      slot.endReported = true;
      return ReturnLine(call, "*EOF*", kIsWide<Char>);
    case LineStatus::TooLong:
      return call.Fail(Message::FileReadLineTooLong);
    default:
      return call.Fail(Message::FileReadAttemptReadPastEndFile);
  }
}

void FileRead(Call& call) {
  OpenFileSlot* slot = SlotArgument(call, Message::FileReadFileNotCurrentlyOpen);
  if (!slot) return;
  if (!slot->IsForReading()) return call.Fail(Message::FileReadFileNotOpenReading);
  if (slot->endReported) return call.Fail(Message::FileReadAttemptReadPastEndFile);
  slot->encoding == Encoding::Ansi ? ReadLine<char>(call, *slot) : ReadLine<wchar_t>(call, *slot);
}

// All that one FileWrite adds to the file, so that it takes a single system call.
std::optional<std::string> LineBytes(BDS& bds, const OpenFileSlot& slot, Value& text) {
  const std::string_view terminator = LineTerminator(bds.settings.fileLineEnd);
  std::string bytes;
  if (slot.encoding == Encoding::Ansi) {
    const auto narrow = RequireText<char>(bds, text);
    if (!narrow) return std::nullopt;
    bytes.reserve(narrow->size() + terminator.size());
    bytes.append(*narrow).append(terminator);
    return bytes;
  }
  const auto wide = RequireText<wchar_t>(bds, text);
  if (!wide) return std::nullopt;
  if (slot.needsMark) AppendUnits(bytes, kByteOrderMark, slot.encoding);
  AppendUnits(bytes, *wide, slot.encoding);
  AppendUnits(bytes, Widen(terminator), slot.encoding);
  return bytes;
}

void FileWrite(Call& call) {
  OpenFileSlot* slot = SlotArgument(call, Message::FileWriteFileNotCurrentlyOpen);
  const auto bytes = slot ? LineBytes(call.bds, *slot, call.Arg(2)) : std::nullopt;
  if (!bytes) return;
  if (slot->IsForReading()) return call.Fail(Message::FileWriteFileNotOpenWriting);
  if (WriteAll(slot->handle.Get(), *bytes)) {
    slot->needsMark = false;
  } else {
    FailCall(call.bds, "WriteFile", Message::FileWriteWriteFailed);
  }
}

const BuiltinGroup kOpenFileBuiltins = {
    {Keyword::FileClose, FileClose},
    {Keyword::FileOpen, FileOpen},
    {Keyword::FileRead, FileRead},
    {Keyword::FileWrite, FileWrite},
};

const StatisticsGroup kFileStatistics = {{Statistic::OpenFiles, [](BDS& bds, int) { return CountOpenFiles(bds); }}};

}  // namespace

bool IsOpenFile(BDS& bds, int64_t handle) {
  return handle == static_cast<int>(handle) && Slots(bds).contains(static_cast<int>(handle));
}

int CountOpenFiles(BDS& bds) { return static_cast<int>(Slots(bds).size()); }
