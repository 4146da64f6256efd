// Reading a whole file into one text, and writing one text as a file.
#include "base/file_io.h"
#include "builtins/files/encodings.h"
#include "core/language/call.h"
#include "core/values/conversion.h"

namespace {

// A script could not count the characters of a longer text.
constexpr uint64_t kLargestFile = INT32_MAX;

std::optional<std::string> ReadBytes(BDS& bds, CText<wchar_t> name) {
  const NoCriticalErrorBoxes quiet;
  const UniqueHandle file = OpenForReading(name, bds.settings.readShareMode);
  if (!file) return Fail(bds, Message::ErrorOpeningFile);
  if (FileHandleSize(file.Get()) > kLargestFile) return Fail(bds, Message::OutOfStringSpace);
  if (auto bytes = ReadAll(file.Get())) return bytes;
  return Fail(bds, Message::ErrorReadingFile);
}

template <class Char, class FileChar>
std::optional<Text<Char>> InWidth(BDS& bds, Text<FileChar>&& text) {
  if constexpr (std::same_as<Char, FileChar>) {
    return std::move(text);
  } else {
    Text<Char> converted;
    if constexpr (kIsWide<Char>) {
      converted = Widen(bds, text);
    } else {
      converted = Narrow(bds, text);
    }
    if (converted.empty() && !text.empty()) return Fail(bds, Message::ErrorConvertingUnicodeData);
    return converted;
  }
}

template <class Char>
std::optional<Text<Char>> ReadText(BDS& bds, CText<wchar_t> name) {
  auto bytes = ReadBytes(bds, name);
  if (!bytes) return std::nullopt;
  const Encoding encoding = EncodingOf(*bytes);
  if (encoding == Encoding::Ansi) return InWidth<Char>(bds, std::move(*bytes));
  return InWidth<Char>(bds, DecodeUnits(std::string_view(*bytes).substr(kMarkBytes), encoding));
}

template <class Char>
void FileGet(Call& call) {
  const auto nullChar = call.Text<Char>(2);
  if (nullChar.size() > 1) return call.Fail(Message::InvalidNullChar);
  auto text = ReadText<Char>(call.bds, call.Text<wchar_t>(1));
  if (!text) return;
  if (nullChar.empty()) {
    std::erase(*text, Char{});
  } else {
    std::ranges::replace(*text, Char{}, nullChar[0]);
  }
  call.Return(*text);
}

void PutBytes(Call& call, std::string_view bytes) {
  const NoCriticalErrorBoxes quiet;
  const UniqueHandle file = OpenForWriting(call.Text<wchar_t>(1), CREATE_ALWAYS, call.bds.settings.writeShareMode);
  if (!file) return call.Fail(Message::ErrorOpeningFile);
  WriteAll(file.Get(), bytes) ? call.Return(bytes.size()) : call.Fail(Message::ErrorWritingFile);
}

void FilePut(Call& call) { PutBytes(call, call.Text<char>(2)); }

void FilePutW(Call& call) {
  std::string bytes;
  AppendUnits(bytes, kByteOrderMark, Encoding::LittleEndian);
  AppendUnits(bytes, call.Text<wchar_t>(2), Encoding::LittleEndian);
  PutBytes(call, bytes);
}

const BuiltinGroup kWholeFileBuiltins = {
    {Keyword::FileGet, FileGet<char>},
    {Keyword::FileGetW, FileGet<wchar_t>},
    {Keyword::FilePut, FilePut},
    {Keyword::FilePutW, FilePutW},
};

}  // namespace
