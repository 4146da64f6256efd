#include "builtins/files/ports.h"

#include "base/file_io.h"
#include "core/diagnostics/error_info.h"

namespace {

constexpr size_t kChunkBytes = 28672;

}  // namespace

std::optional<std::wstring> PortName(std::wstring_view target) {
  std::wstring name = ToUpper(target.substr(target.find_last_of(L"\\/") + 1));
  if (name.size() < 4 || !std::all_of(name.begin() + 3, name.end(), IsDigit)) return std::nullopt;
  const bool isClassic = (name.starts_with(L"COM") || name.starts_with(L"LPT")) && name.size() == 4 && name[3] != '0';
  if (isClassic || (name.starts_with(L"USB") && name.size() == 6)) return name;
  return std::nullopt;
}

bool FileCopyToPort(BDS& bds, CText<wchar_t> source, CText<wchar_t> port) {
  ReportLastError(bds, ERROR_SUCCESS, "");
  const UniqueHandle from = OpenForReading(source, bds.settings.readShareMode);
  if (!from) return FailCall(bds, "CreateFile (1)", Message::FileCopyPortErrorAccessingFile);
  const UniqueHandle to = OpenForWriting(port, OPEN_EXISTING);
  if (!to) return FailCall(bds, "CreateFile (2)", Message::FileCopyPortErrorAccessingPort);

  std::vector<char> buffer(kChunkBytes);
  for (bool sentAny = false;; sentAny = true) {
    const auto chunk = ReadChunk(from.Get(), buffer);
    if (!chunk) return FailCall(bds, "ReadFile", Message::FileCopyPortErrorReadingFile);
    if (chunk->empty()) return sentAny;
    if (!WriteAll(to.Get(), *chunk)) return FailCall(bds, "WriteFile", Message::FileCopyPortErrorWritingPort);
  }
}
