// Comparing two files by size, contents and age.
#include "base/file_io.h"
#include "base/paths.h"
#include "builtins/files/file_times.h"
#include "core/language/call.h"

namespace {

// The two differences are negative when the first file is the older one.
enum Verdict { kSame, kContentsDiffer, kSizesDiffer, kSecondMissing, kBothMissing, kFirstMissing = -3 };

constexpr size_t kChunkBytes = 0x10000;

// Nothing when a read fails.
std::optional<Verdict> CompareOpenFiles(HANDLE first, HANDLE second) {
  if (FileHandleSize(first) != FileHandleSize(second)) return kSizesDiffer;
  std::vector<char> firstBuffer(kChunkBytes), secondBuffer(kChunkBytes);
  for (;;) {
    const auto a = ReadChunk(first, firstBuffer);
    const auto b = ReadChunk(second, secondBuffer);
    if (!a || !b) return std::nullopt;
    if (*a != *b) return kContentsDiffer;
    if (a->empty()) return kSame;
  }
}

std::wstring Argument(const Call& call, int position) {
  return call.IsWide() ? std::wstring(call.Text<wchar_t>(position)) : Widen(call.Text<char>(position));
}

// A bare name is also looked for along the search path, but each file is opened under the name that the script gave.
// One that cannot be opened is an error, rather than a size that was never measured.
void FileCompare(Call& call) {
  const std::wstring firstGiven = Argument(call, 1);
  const std::wstring secondGiven = Argument(call, 2);
  const auto firstName = LocateFile(firstGiven);
  const auto secondName = LocateFile(secondGiven);
  if (!firstName || !secondName)
    return call.Return(+(firstName ? kSecondMissing : secondName ? kFirstMissing : kBothMissing));

  const UniqueHandle first = OpenForReading(firstGiven);
  if (!first) return call.Fail(Message::FileCompareFileOpenFailureFirstFile);
  const UniqueHandle second = OpenForReading(secondGiven);
  if (!second) return call.Fail(Message::FileCompareFileOpenFailureSecondFile);

  const auto verdict = CompareOpenFiles(first.Get(), second.Get());
  if (!verdict) return call.Fail(Message::ErrorReadingFile);
  call.Return(IsOlderFile(*firstName, *secondName) ? -*verdict : +*verdict);
}

const BuiltinGroup kComparingBuiltins = {{Keyword::FileCompare, FileCompare}};

}  // namespace
