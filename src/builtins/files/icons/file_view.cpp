#include "builtins/files/icons/file_view.h"

#include "base/file_io.h"

std::optional<FileView> FileView::Map(BDS& bds, UniqueHandle file) {
  FileView mapped;
  mapped.file_ = std::move(file);
  mapped.size_ = FileHandleSize(mapped.file_.Get()).value_or(0);
  // Windows cannot map an empty file.
  if (mapped.size_ == 0) return mapped;

  const UniqueHandle mapping(CreateFileMappingW(mapped.file_.Get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
  if (!mapping) return Fail(bds, Message::IconCannotCreateFileMapping);
  mapped.view_.Reset(MapViewOfFile(mapping.Get(), FILE_MAP_READ, 0, 0, 0));
  if (!mapped.view_) return Fail(bds, Message::IconCannotMapViewFile);
  return mapped;
}

UniqueHandle FileView::TakeFile() {
  view_.Reset();
  size_ = 0;
  return std::move(file_);
}
