// Icon files and the icon groups of programs. Both begin with a directory of their images.
#pragma once

#include <vector>

#include "builtins/files/icons/file_view.h"

#pragma pack(push, 2)
struct IconHeader {
  WORD reserved = 0;
  WORD type = 1;
  WORD count = 0;
};

struct IconShape {
  BYTE width, height, colors, reserved;
  WORD planes, bitsPerPixel;
  DWORD byteSize;
};

struct IconFileEntry {
  IconShape shape;
  DWORD offset;
};

struct IconGroupEntry {
  IconShape shape;
  WORD id;
};
#pragma pack(pop)

static_assert(sizeof(IconHeader) == 6 && sizeof(IconFileEntry) == 16 && sizeof(IconGroupEntry) == 14);

// Nothing when there is no room for as many entries as the header claims.
template <class Entry>
std::optional<std::vector<Entry>> IconDirectory(std::string_view bytes) {
  const auto header = RecordAt<IconHeader>(bytes, 0);
  const auto table = header ? Slice(bytes, sizeof(IconHeader), header->count * sizeof(Entry)) : std::nullopt;
  if (!table) return std::nullopt;
  std::vector<Entry> entries(header->count);
  std::ranges::copy(*table, reinterpret_cast<char*>(entries.data()));
  return entries;
}

// Nothing for what is not an icon file.
inline std::optional<std::vector<IconFileEntry>> IconFileDirectory(std::string_view bytes) {
  if (!bytes.starts_with(BytesOf(IconHeader()).substr(0, offsetof(IconHeader, count)))) return std::nullopt;
  return IconDirectory<IconFileEntry>(bytes);
}
