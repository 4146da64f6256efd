// Looking into a file whose offsets and sizes cannot be trusted.
#pragma once

#include <optional>
#include <string_view>

#include "base/owners.h"
#include "core/bds.h"

// Nothing unless all of the range lies inside the bytes.
inline std::optional<std::string_view> Slice(std::string_view bytes, uint64_t offset, uint64_t size) {
  if (offset > bytes.size() || size > bytes.size() - offset) return std::nullopt;
  return bytes.substr(offset, size);
}

template <class Record>
std::optional<Record> RecordAt(std::string_view bytes, uint64_t offset) {
  const auto slice = Slice(bytes, offset, sizeof(Record));
  if (!slice) return std::nullopt;
  Record record;
  slice->copy(reinterpret_cast<char*>(&record), sizeof(Record));
  return record;
}

template <class Record>
std::string_view BytesOf(const Record& record) {
  return {reinterpret_cast<const char*>(&record), sizeof(Record)};
}

// The contents of a file, mapped into memory for reading.
class FileView {
 public:
  // Nothing, with the error word set, on failure.
  static std::optional<FileView> Map(BDS& bds, UniqueHandle file);

  std::string_view Bytes() const { return {static_cast<const char*>(view_.Get()), size_}; }

  // Ends the view, and with it all views into its bytes.
  UniqueHandle TakeFile();

 private:
  UniqueHandle file_;
  Owned<void*, UnmapViewOfFile> view_;
  uint64_t size_ = 0;
};
