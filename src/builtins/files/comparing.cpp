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

std::optional<std::wstring> LocateArgument(const Call& call, int position) {
  return call.IsWide() ? LocateFile(call.Text<wchar_t>(position)) : LocateFile(Widen(call.Text<char>(position)));
}

void FileCompare(Call& call) {
  const auto firstName = LocateArgument(call, 1);
  const auto secondName = LocateArgument(call, 2);
  if (!firstName || !secondName)
    return call.Return(+(firstName ? kSecondMissing : secondName ? kFirstMissing : kBothMissing));

  const UniqueHandle first = OpenForReading(*firstName);
  if (!first) return call.Fail(Message::FileCompareFileOpenFailureFirstFile);
  const UniqueHandle second = OpenForReading(*secondName);
  if (!second) return call.Fail(Message::FileCompareFileOpenFailureSecondFile);

  const auto verdict = CompareOpenFiles(first.Get(), second.Get());
  if (!verdict) return call.Fail(Message::ErrorReadingFile);
  call.Return(IsOlderFile(*firstName, *secondName) ? -*verdict : +*verdict);
}

const BuiltinGroup kComparingBuiltins = {{Keyword::FileCompare, FileCompare}};

}  // namespace
