// Finding the icons in a program or library. The file is read by hand, never loaded, and every offset is checked. Each
// function that gives nothing has set the error word.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "base/text.h"
#include "builtins/files/icons/icon_formats.h"

enum class ExeKind { Other, Ne, Pe };
enum class ExeAccess { Read, Update };

struct Executable {
  FileView file;
  ExeKind kind;
  uint64_t newHeader;  // where the NE or PE header begins
};

std::optional<Executable> OpenExecutable(BDS& bds, CText<wchar_t> name, ExeAccess access);

// For an NE file: the icon with that number, from 1. The view is into the file, and `size` is the length that the
// resource table gives, which is rounded up and may reach beyond the file's end.
struct NeIcon {
  std::string_view bytes;
  uint64_t size;
};
std::optional<NeIcon> NeIconSeek(BDS& bds, const Executable& exe, int number);

// False for a PE file whose resource tree is damaged or whose version resource reaches outside the file, which the
// system would follow without checking. Other files are left to the system.
bool VersionResourceIsSound(const Executable& exe);

// One language of one resource of a PE file. The views are into the file.
struct PeResource {
  std::string_view name;  // 16-bit units; empty when the resource has a number
  WORD id = 0;
  WORD language = 0;
  std::optional<std::string_view> bytes;  // nothing when they would lie outside the file
};

class PeIcons {
 public:
  static std::optional<PeIcons> Read(BDS& bds, const Executable& exe);

  bool HasResourceSection() const { return hasResourceSection_; }
  bool HasImages() const { return !images_.empty(); }
  int GroupCount() const { return static_cast<int>(groups_.size()); }

  struct Group {
    PeResource resource;
    std::vector<IconGroupEntry> entries;
  };
  // Groups count from 1, in the order of the resource directory.
  std::optional<Group> ReadGroup(BDS& bds, int number) const;

  // The image of a group's entry, in the group's language if it exists in that; null when there is none.
  const PeResource* FindImage(const Group& group, const IconGroupEntry& entry) const;

 private:
  using Translations = std::vector<PeResource>;

  bool hasResourceSection_ = false;
  std::vector<Translations> groups_;
  std::map<WORD, Translations> images_;
};
