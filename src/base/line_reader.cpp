#include "base/line_reader.h"

#include "base/file_io.h"

namespace {

constexpr uint64_t kSmallestAutomaticBuffer = 4096;
constexpr uint64_t kLargestAutomaticBuffer = 32768;
// A huge buffer size is asked for to allow long lines; the reads need not be as large.
constexpr size_t kLargestRead = 1 << 18;
constexpr char kCtrlZ = 0x1A;

}  // namespace

size_t FileReadBufferSize(HANDLE file, int setting) {
  if (setting > 0) return setting;
  return std::clamp(FileHandleSize(file).value_or(0), kSmallestAutomaticBuffer, kLargestAutomaticBuffer);
}

std::string_view LineTerminator(int setting) {
  static constexpr std::string_view kTerminators[] = {"", "\r\n", "\n", "\r", "\t"};
  return setting >= 0 && setting < std::ssize(kTerminators) ? kTerminators[setting] : "";
}

template <class Char>
LineStatus LineReader<Char>::Next() {
  line_.clear();
  reachedEnd_ = false;
  size_t droppedNuls = 0;
  while (line_.size() + droppedNuls < rules_.lineLimit) {
    LineStatus status = cursor_ == buffer_.size() ? Refill() : LineStatus::Line;
    if (rules_.endsAtCtrlZ && buffer_[cursor_] == kCtrlZ) status = LineStatus::EndOfFile;
    if (status != LineStatus::Line) {
      reachedEnd_ = status == LineStatus::EndOfFile;
      return reachedEnd_ && !line_.empty() ? LineStatus::Line : status;
    }
    const Char c = buffer_[cursor_++];
    if (c == '\n') return LineStatus::Line;
    if (c == Char{} && rules_.droppedNulsCount) ++droppedNuls;
    if (c != Char{} && c != '\r') line_ += c;
  }
  return LineStatus::TooLong;
}

template <class Char>
LineStatus LineReader<Char>::Refill() {
  cursor_ = 0;
  if (!unread_.empty()) {
    buffer_ = std::exchange(unread_, {});
  } else {
    buffer_.resize(std::min(rules_.bufferSize, kLargestRead));
    DWORD bytes = 0;
    const bool read =
        ReadFile(file_, buffer_.data(), static_cast<DWORD>(buffer_.size() * sizeof(Char)), &bytes, nullptr);
    buffer_.resize(read ? bytes / sizeof(Char) : 0);
    if (buffer_.empty()) return read ? LineStatus::EndOfFile : LineStatus::ReadFailed;
  }

  if (kIsWide<Char> && rules_.bigEndian) {
    for (Char& unit : buffer_) unit = static_cast<Char>(__builtin_bswap16(unit));
  }
  if (buffer_.find(Char{}) == buffer_.npos) return LineStatus::Line;
  if (rules_.refuseNul) return LineStatus::NulFound;
  // NULs that stay are dropped as the line is read.
  std::ranges::replace(buffer_, Char{}, static_cast<Char>(rules_.nulReplacement));
  return LineStatus::Line;
}

template class LineReader<char>;
template class LineReader<wchar_t>;
