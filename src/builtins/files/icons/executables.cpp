#include "builtins/files/icons/executables.h"

#include "base/file_io.h"

namespace {

constexpr WORD kIconType = 3;
constexpr WORD kGroupType = 14;
constexpr WORD kVersionType = 16;

// ---- NE files ----

constexpr WORD kNeIconType = 0x8000 | kIconType;

struct NeTypeRecord {
  WORD type, count;
  DWORD reserved;
};

struct NeResource {
  WORD offset, length, flags, id, handle, usage;
};

// ---- PE files ----

constexpr DWORD kEntryOffsetBits = 0x7FFFFFFF;

struct ResourceEntry {
  DWORD name, offset;

  bool HasName() const { return name & IMAGE_RESOURCE_NAME_IS_STRING; }
  bool IsDirectory() const { return offset & IMAGE_RESOURCE_DATA_IS_DIRECTORY; }
};

// The three levels of a resource directory: types, names, languages.
class ResourceTree {
 public:
  explicit ResourceTree(std::string_view file) : file_(file) {}

  // False when the headers are damaged. A file without resources has an empty tree.
  bool Locate(uint64_t newHeader) {
    const uint64_t fileHeader = newHeader + sizeof(DWORD);
    const uint64_t optionalHeader = fileHeader + sizeof(IMAGE_FILE_HEADER);
    const auto header = RecordAt<IMAGE_FILE_HEADER>(file_, fileHeader);
    const auto options = header ? Slice(file_, optionalHeader, header->SizeOfOptionalHeader) : std::nullopt;
    if (!options || !ReadSections(optionalHeader + options->size(), header->NumberOfSections)) return false;

    const DWORD address = ResourceAddress(*options);
    if (address == 0) return true;
    root_ = From(address);
    entriesLeft_ = root_.size() / sizeof(ResourceEntry);
    return !root_.empty();
  }

  bool HasSection(std::string_view name) const {
    return std::ranges::any_of(sections_, [&](const IMAGE_SECTION_HEADER& section) {
      return EqualsNoCase(UpToTerminator(BytesOf(section.Name)), name);
    });
  }

  // Calls `take` with the languages of each resource of a type. False when the tree is damaged.
  bool ForEachResource(WORD type, const std::function<void(std::vector<PeResource>)>& take) {
    if (root_.empty()) return true;
    return ForEachEntry({.offset = IMAGE_RESOURCE_DATA_IS_DIRECTORY}, [&](ResourceEntry typeEntry) {
      return typeEntry.name != type || ForEachEntry(typeEntry, [&](ResourceEntry nameEntry) {
               std::vector<PeResource> translations;
               if (!ReadTranslations(nameEntry, translations)) return false;
               if (!translations.empty()) take(std::move(translations));
               return true;
             });
    });
  }

 private:
  static DWORD ResourceAddress(std::string_view options) {
    const bool is64Bit = RecordAt<WORD>(options, 0) == IMAGE_NT_OPTIONAL_HDR64_MAGIC;
    const size_t table =
        is64Bit ? offsetof(IMAGE_OPTIONAL_HEADER64, DataDirectory) : offsetof(IMAGE_OPTIONAL_HEADER32, DataDirectory);
    return RecordAt<DWORD>(options, table + IMAGE_DIRECTORY_ENTRY_RESOURCE * sizeof(IMAGE_DATA_DIRECTORY)).value_or(0);
  }

  bool ReadSections(uint64_t table, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      const auto section = RecordAt<IMAGE_SECTION_HEADER>(file_, table + i * sizeof(IMAGE_SECTION_HEADER));
      if (!section) return false;
      if (section->SizeOfRawData > 0) sections_.push_back(*section);
    }
    std::ranges::sort(sections_, {}, &IMAGE_SECTION_HEADER::VirtualAddress);
    return true;
  }

  // What the file holds from an address to the end of its section; empty when that is nothing.
  std::string_view From(DWORD address) const {
    const auto next = std::ranges::upper_bound(sections_, address, {}, &IMAGE_SECTION_HEADER::VirtualAddress);
    if (next == sections_.begin()) return {};
    const IMAGE_SECTION_HEADER& section = next[-1];
    if (section.PointerToRawData > file_.size()) return {};
    const std::string_view contents = file_.substr(section.PointerToRawData, section.SizeOfRawData);
    return contents.substr(std::min<size_t>(address - section.VirtualAddress, contents.size()));
  }

  // Directories that share their entries could make a small file take for ever, so no more entries are read than the
  // section has room for.
  bool ForEachEntry(ResourceEntry directory, const std::function<bool(ResourceEntry)>& visit) {
    const uint64_t start = directory.offset & kEntryOffsetBits;
    const auto header = RecordAt<IMAGE_RESOURCE_DIRECTORY>(root_, start);
    if (!directory.IsDirectory() || !header) return false;
    const size_t count = header->NumberOfNamedEntries + header->NumberOfIdEntries;
    if (count > entriesLeft_) return false;
    entriesLeft_ -= count;
    for (size_t i = 0; i < count; ++i) {
      const auto entry = RecordAt<ResourceEntry>(root_, start + sizeof(*header) + i * sizeof(ResourceEntry));
      if (!entry || !visit(*entry)) return false;
    }
    return true;
  }

  std::optional<std::string_view> NameOf(ResourceEntry entry) const {
    if (!entry.HasName()) return "";
    const uint64_t start = entry.name & kEntryOffsetBits;
    return Slice(root_, start + sizeof(WORD), RecordAt<WORD>(root_, start).value_or(0) * sizeof(wchar_t));
  }

  bool ReadTranslations(ResourceEntry nameEntry, std::vector<PeResource>& translations) {
    const auto name = NameOf(nameEntry);
    return name && ForEachEntry(nameEntry, [&](ResourceEntry language) {
             const auto data = RecordAt<IMAGE_RESOURCE_DATA_ENTRY>(root_, language.offset);
             if (language.IsDirectory() || !data) return false;
             translations.push_back({*name, LOWORD(nameEntry.name), LOWORD(language.name),
                                     Slice(From(data->OffsetToData), 0, data->Size)});
             return true;
           });
  }

  std::string_view file_, root_;
  std::vector<IMAGE_SECTION_HEADER> sections_;
  size_t entriesLeft_ = 0;
};

const PeResource& Preferring(const std::vector<PeResource>& translations, WORD language) {
  const auto found = std::ranges::find(translations, language, &PeResource::language);
  return found != translations.end() ? *found : translations.front();
}

}  // namespace

std::optional<Executable> OpenExecutable(BDS& bds, CText<wchar_t> name, ExeAccess access) {
  UniqueHandle handle = access == ExeAccess::Read ? OpenForReading(name)
                                                  : UniqueHandle(CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                                                                             0, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!handle) return Fail(bds, Message::IconExeFileOpenFailed);
  auto file = FileView::Map(bds, std::move(handle));
  if (!file) return std::nullopt;

  const auto dos = RecordAt<IMAGE_DOS_HEADER>(file->Bytes(), 0);
  if (!dos || dos->e_magic != IMAGE_DOS_SIGNATURE || dos->e_lfanew == 0)
    return Fail(bds, Message::IconUnrecognizedExeFile);
  const DWORD newHeader = dos->e_lfanew;
  const auto signature = Slice(file->Bytes(), newHeader, 2);
  const ExeKind kind = signature == "NE" ? ExeKind::Ne : signature == "PE" ? ExeKind::Pe : ExeKind::Other;
  return Executable{std::move(*file), kind, newHeader};
}

std::optional<NeIcon> NeIconSeek(BDS& bds, const Executable& exe, int number) {
  const std::string_view file = exe.file.Bytes();
  const auto header = RecordAt<IMAGE_OS2_HEADER>(file, exe.newHeader);
  if (!header) return Fail(bds, Message::IconInvalidExeFile);
  if (header->ne_rsrctab == header->ne_restab) return Fail(bds, Message::IconNoResourcesExeFile);
  uint64_t at = exe.newHeader + header->ne_rsrctab;
  const auto shift = RecordAt<WORD>(file, at);
  if (!shift || *shift >= 32) return Fail(bds, Message::IconInvalidExeFile);

  int passed = 0;
  for (at += sizeof(WORD); RecordAt<WORD>(file, at) != 0;) {
    const auto type = RecordAt<NeTypeRecord>(file, at);
    if (!type) return Fail(bds, Message::IconInvalidExeFile);
    at += sizeof(NeTypeRecord);
    const int icons = type->type == kNeIconType ? type->count : 0;
    if (number - passed <= icons) {
      const auto icon = RecordAt<NeResource>(file, at + (number - passed - 1) * sizeof(NeResource));
      if (!icon || uint64_t{icon->offset} << *shift > file.size()) return Fail(bds, Message::IconInvalidExeFile);
      const uint64_t size = uint64_t{icon->length} << *shift;
      return NeIcon{file.substr(uint64_t{icon->offset} << *shift, size), size};
    }
    passed += icons;
    at += type->count * sizeof(NeResource);
  }
  return Fail(bds, passed > 0 ? Message::IconInvalidIconIndex : Message::IconNoIconsFoundExeFile);
}

bool VersionResourceIsSound(const Executable& exe) {
  if (exe.kind != ExeKind::Pe) return true;
  bool inside = true;
  ResourceTree tree(exe.file.Bytes());
  const bool readable =
      tree.Locate(exe.newHeader) && tree.ForEachResource(kVersionType, [&](std::vector<PeResource> translations) {
        inside = inside && std::ranges::all_of(translations,
                                               [](const PeResource& resource) { return resource.bytes.has_value(); });
      });
  return readable && inside;
}

std::optional<PeIcons> PeIcons::Read(BDS& bds, const Executable& exe) {
  PeIcons icons;
  const auto takeGroup = [&](Translations group) { icons.groups_.push_back(std::move(group)); };
  const auto takeImage = [&](Translations image) {
    const WORD id = image.front().id;
    if (image.front().name.empty()) icons.images_.emplace(id, std::move(image));
  };
  ResourceTree tree(exe.file.Bytes());
  if (!tree.Locate(exe.newHeader) || !tree.ForEachResource(kGroupType, takeGroup) ||
      !tree.ForEachResource(kIconType, takeImage)) {
    return Fail(bds, Message::IconInvalidExeFile);
  }
  icons.hasResourceSection_ = tree.HasSection(".rsrc");
  return icons;
}

std::optional<PeIcons::Group> PeIcons::ReadGroup(BDS& bds, int number) const {
  if (groups_.empty()) return Fail(bds, Message::IconErrorAccessingIconGroupResource);
  if (number > GroupCount()) return Fail(bds, Message::IconInvalidIconIndex);
  const PeResource& resource = Preferring(groups_[number - 1], GetUserDefaultLangID());
  auto entries = IconDirectory<IconGroupEntry>(resource.bytes.value_or(""));
  if (!entries) return Fail(bds, Message::IconErrorAccessingIconGroupResource);
  return Group{resource, std::move(*entries)};
}

const PeResource* PeIcons::FindImage(const Group& group, const IconGroupEntry& entry) const {
  const auto found = images_.find(entry.id);
  return found == images_.end() ? nullptr : &Preferring(found->second, group.resource.language);
}
