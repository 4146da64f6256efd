// Binary buffers from and to files. File offsets are texts, so that they can pass 32 bits.
#include <climits>

#include "base/file_io.h"
#include "base/number_text.h"
#include "builtins/data/binary_buffers.h"
#include "core/language/call.h"

namespace {

constexpr int kToTheEnd = -1;
constexpr size_t kMaxOffsetDigits = 20;

// Nothing for a text that is no integer, has more than 20 digits, or is negative. The value keeps the low 64 bits of
// the digits' sum, so that 2^64 + 3 is 3 and 2^63 is negative.
std::optional<int64_t> ParseFileOffset(std::string_view text) {
  if (!IsIntegerText(text)) return std::nullopt;
  text = Trim(text);
  const bool negative = text.starts_with('-');
  if (negative || text.starts_with('+')) text.remove_prefix(1);
  if (text.size() > kMaxOffsetDigits) return std::nullopt;
  uint64_t sum = 0;
  for (const char digit : text) sum = sum * 10 + static_cast<uint64_t>(digit - '0');
  const auto offset = static_cast<int64_t>(negative ? 0 - sum : sum);
  if (offset < 0) return std::nullopt;
  return offset;
}

struct OpenedFile {
  UniqueHandle handle;
  int64_t size;
};

// The file that an argument names. OPEN_EXISTING opens it for reading, any other disposition for writing.
std::optional<OpenedFile> OpenArgument(const Call& call, int position, DWORD disposition) {
  const Settings& settings = call.bds.settings;
  const std::wstring name =
      call.IsWide() ? std::wstring(call.Text<wchar_t>(position)) : Widen(call.Text<char>(position));
  const NoCriticalErrorBoxes quiet;
  UniqueHandle file = disposition == OPEN_EXISTING ? OpenForReading(name, settings.readShareMode)
                                                   : OpenForWriting(name, disposition, settings.writeShareMode);
  if (!file) return Fail(call.bds, Message::FileOpenOpenFailed);
  const int64_t size = FileHandleSize(file.Get()).value_or(0);
  return OpenedFile{std::move(file), size};
}

// Reads until the space is full or the file ends, and gives the number of bytes.
std::optional<int64_t> ReadInto(const OpenedFile& file, std::span<char> space) {
  size_t done = 0;
  while (done < space.size()) {
    const auto chunk = ReadChunk(file.handle.Get(), space.subspan(done));
    if (!chunk) return std::nullopt;
    if (chunk->empty()) break;
    done += chunk->size();
  }
  return done;
}

void BinaryRead(Call& call) {
  BinBufSlot* buffer = CheckBinBufHandle(call.bds, call.Int(1));
  const auto file = buffer ? OpenArgument(call, 2, OPEN_EXISTING) : std::nullopt;
  if (!file) return;
  if (file->size > buffer->size) return call.Fail(Message::BinaryReadFileTooLarge);
  if (ReadInto(*file, buffer->Whole().first(file->size)) != file->size) return call.Fail(Message::BinaryReadFailed);
  buffer->eod = static_cast<int>(file->size);
  call.Return(buffer->eod);
}

void BinaryWrite(Call& call) {
  const BinBufSlot* buffer = CheckBinBufHandle(call.bds, call.Int(1));
  const auto file = buffer ? OpenArgument(call, 2, CREATE_ALWAYS) : std::nullopt;
  if (!file) return;
  WriteAll(file->handle.Get(), buffer->Data()) ? call.Return(buffer->eod) : call.Fail(Message::BinaryWriteFailed);
}

void BinaryReadEx(Call& call) {
  BinBufSlot* buffer = CheckBinBufHandle(call.bds, call.Int(1));
  const int offset = call.Int(2);
  const auto fileOffset = ParseFileOffset(call.Text<char>(4));
  int64_t count = call.Int(5);
  if (!buffer) return;
  if (offset < 0 || !fileOffset) return call.Fail(Message::BinaryInvalidOffset);
  if (offset >= buffer->size) return call.Fail(Message::BinaryOffsetBeyondBuffer);
  if (count < kToTheEnd) return call.Fail(Message::BinaryInvalidCount);
  const auto file = OpenArgument(call, 3, OPEN_EXISTING);
  if (!file) return;

  const int64_t available = file->size - *fileOffset;
  if (count == kToTheEnd || count > available) count = available;
  if (count > INT_MAX) return call.Fail(Message::BinaryReadExTooMuch);
  if (offset + count > buffer->size) return call.Fail(Message::BinaryCountBeyondBuffer);
  if (available < 0) return call.Fail(Message::BinaryOffsetBeyondFile);
  if (count == 0) return;
  if (!SeekTo(file->handle.Get(), *fileOffset)) return call.Fail(Message::BinarySeekFailed);
  const auto read = ReadInto(*file, buffer->Whole().subspan(offset, count));
  if (!read) return call.Fail(Message::BinaryReadFailed);
  buffer->RaiseEod(offset + *read);
  call.Return(*read);
}

// Cuts the file, or extends it with zeros.
bool SetFileLength(BDS& bds, const OpenedFile& file, int64_t length) {
  return (SeekTo(file.handle.Get(), length) && SetEndOfFile(file.handle.Get())) ||
         Fail(bds, Message::BinaryWriteFailed);
}

std::optional<std::string_view> BytesToWrite(const Call& call, bool fileOffsetValid) {
  const BinBufSlot* buffer = CheckBinBufHandle(call.bds, call.Int(1));
  const int64_t offset = call.Int(2);
  const int count = call.Int(5);
  if (!buffer) return std::nullopt;
  if (offset < 0 || !fileOffsetValid) return Fail(call.bds, Message::BinaryInvalidOffset);
  if (count < 0) return Fail(call.bds, Message::BinaryInvalidCount);
  if (offset >= buffer->size) return Fail(call.bds, Message::BinaryOffsetBeyondBuffer);
  if (offset >= buffer->eod) return Fail(call.bds, Message::BinaryOffsetBeyondEod);
  if (offset + count > buffer->size) return Fail(call.bds, Message::BinaryCountBeyondBuffer);
  if (offset + count > buffer->eod) return Fail(call.bds, Message::BinaryCountBeyondEod);
  return buffer->Data().substr(offset, count);
}

// With the count -1 it uses no buffer, and makes the file end at the offset.
void BinaryWriteEx(Call& call) {
  const auto fileOffset = ParseFileOffset(call.Text<char>(4));
  const bool setsLength = call.Int(5) == kToTheEnd;
  const auto bytes = setsLength ? std::string_view() : BytesToWrite(call, fileOffset.has_value());
  if (!bytes) return;
  if (!fileOffset) return call.Fail(Message::BinaryInvalidOffset);
  const auto file = OpenArgument(call, 3, OPEN_ALWAYS);
  if (!file) return;

  if ((setsLength || *fileOffset > file->size) && !SetFileLength(call.bds, *file, *fileOffset)) return;
  if (bytes->empty()) return;
  if (!SeekTo(file->handle.Get(), *fileOffset)) return call.Fail(Message::BinarySeekFailed);
  WriteAll(file->handle.Get(), *bytes) ? call.Return(bytes->size()) : call.Fail(Message::BinaryWriteFailed);
}

const BuiltinGroup kBufferFileBuiltins = {
    {Keyword::BinaryRead, BinaryRead},
    {Keyword::BinaryReadEx, BinaryReadEx},
    {Keyword::BinaryWrite, BinaryWrite},
    {Keyword::BinaryWriteEx, BinaryWriteEx},
};

}  // namespace
