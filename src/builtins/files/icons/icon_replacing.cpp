// Replacing icons inside a program, in place. All changes are worked out before the first is written.
#include "builtins/files/icons/icon_replacing.h"

#include "base/file_io.h"
#include "base/paths.h"
#include "builtins/files/encodings.h"
#include "builtins/files/icons/executables.h"
#include "core/language/call.h"

namespace {

// Of an icon file and of a group.
constexpr size_t kMaxImages = 20;
// What the linker of 16-bit programs adds to an image of the usual size to fill its last unit.
constexpr size_t kNePadding = 8;

struct Image {
  IconShape shape;
  std::string bytes;
};

struct Patch {
  uint64_t offset;
  std::string before, after;
};

struct NewGroup {
  std::wstring name;  // empty when the group has a number
  WORD id, language;
  std::string bytes;
};

struct Plan {
  std::vector<Patch> patches;
  std::optional<NewGroup> group;
};

std::optional<std::vector<Image>> IcoFileRead(BDS& bds, CText<wchar_t> name) {
  UniqueHandle handle = OpenForReading(name);
  if (!handle) return Fail(bds, Message::IconIcoFileOpenFailed);
  const auto file = FileView::Map(bds, std::move(handle));
  auto entries = file ? IconFileDirectory(file->Bytes()) : std::nullopt;
  if (!entries) return Fail(bds, Message::IconInvalidIcoFile);

  entries->resize(std::min(entries->size(), kMaxImages));
  std::vector<Image> images;
  for (const IconFileEntry& entry : *entries) {
    const auto bytes = Slice(file->Bytes(), entry.offset, entry.shape.byteSize);
    if (!bytes) return Fail(bds, Message::IconInvalidIcoFile);
    images.push_back({entry.shape, std::string(*bytes)});
  }
  return images;
}

// A width and height of 0, which also stands for 256, lets the byte size decide alone.
const Image* FindFitting(const std::vector<Image>& images, uint64_t byteSize, IconShape wanted = {}) {
  const bool anyShape = wanted.width == 0 && wanted.height == 0;
  const auto found = std::ranges::find_if(images, [&](const Image& image) {
    return !image.bytes.empty() && image.bytes.size() == byteSize &&
           (anyShape || (image.shape.width == wanted.width && image.shape.height == wanted.height));
  });
  return found == images.end() ? nullptr : &*found;
}

Patch Overwriting(const Executable& exe, std::string_view place, const Image& image) {
  return {static_cast<uint64_t>(place.data() - exe.file.Bytes().data()), std::string(place), image.bytes};
}

std::optional<Plan> PlanForNe(BDS& bds, const Executable& exe, CText<wchar_t> iconFile, int number) {
  const auto images = IcoFileRead(bds, iconFile);
  const auto icon = images ? NeIconSeek(bds, exe, number) : std::nullopt;
  if (!icon) return std::nullopt;
  const Image* image = FindFitting(*images, icon->size);
  if (!image && icon->size > kNePadding) image = FindFitting(*images, icon->size - kNePadding);
  if (!image) return Plan();
  const auto place = Slice(icon->bytes, 0, image->bytes.size());
  if (!place) return Fail(bds, Message::IconInvalidExeFile);
  return Plan{{Overwriting(exe, *place, *image)}};
}

NewGroup GroupOf(const PeResource& old, const std::vector<IconGroupEntry>& entries) {
  IconHeader header = RecordAt<IconHeader>(*old.bytes, 0).value_or(IconHeader());
  header.count = static_cast<WORD>(entries.size());
  std::string bytes(BytesOf(header));
  for (const IconGroupEntry& entry : entries) bytes += BytesOf(entry);
  return {DecodeUnits(old.name, Encoding::LittleEndian), old.id, old.language, bytes};
}

std::optional<std::string_view> PlaceOfImage(BDS& bds, const PeIcons& icons, const PeIcons::Group& group,
                                             const IconGroupEntry& entry) {
  if (!icons.HasResourceSection()) return Fail(bds, Message::IconNoResourcesExeFile);
  const PeResource* resource = icons.FindImage(group, entry);
  if (!resource) return Fail(bds, icons.HasImages() ? Message::IconInvalidIconIndex : Message::IconNoIconsFoundExeFile);
  if (!resource->bytes) return Fail(bds, Message::IconInvalidExeFile);
  return resource->bytes;
}

std::optional<Plan> PlanForPe(BDS& bds, const Executable& exe, CText<wchar_t> iconFile, int number, int flags) {
  const auto icons = PeIcons::Read(bds, exe);
  const auto group = icons ? icons->ReadGroup(bds, number) : std::nullopt;
  const auto images = group ? IcoFileRead(bds, iconFile) : std::nullopt;
  if (!images) return std::nullopt;

  Plan plan;
  std::vector<IconGroupEntry> replaced;
  for (const IconGroupEntry& entry : std::span(group->entries).first(std::min(group->entries.size(), kMaxImages))) {
    const auto place = PlaceOfImage(bds, *icons, *group, entry);
    if (!place) return std::nullopt;
    if (const Image* image = FindFitting(*images, place->size(), entry.shape)) {
      plan.patches.push_back(Overwriting(exe, *place, *image));
      replaced.push_back(entry);
    }
  }
  if ((flags & kDropUnreplacedIcons) && !replaced.empty() && replaced.size() < group->entries.size()) {
    plan.group = GroupOf(group->resource, replaced);
  }
  return plan;
}

// Goes on after a failure, so that taking the changes back does all that it can.
bool WritePatches(HANDLE file, const Plan& plan, std::string Patch::* contents) {
  bool written = true;
  for (const Patch& patch : plan.patches) written &= SeekTo(file, patch.offset) && WriteAll(file, patch.*contents);
  return written;
}

bool StoreGroup(const std::wstring& program, NewGroup group) {
  const HANDLE update = BeginUpdateResourceW(program.c_str(), FALSE);
  if (!update) return false;
  const wchar_t* name = group.name.empty() ? MAKEINTRESOURCEW(group.id) : group.name.c_str();
  const bool updated = UpdateResourceW(update, reinterpret_cast<const wchar_t*>(RT_GROUP_ICON), name, group.language,
                                       group.bytes.data(), static_cast<DWORD>(group.bytes.size()));
  return EndUpdateResourceW(update, !updated) && updated;
}

bool CarryOut(const Plan& plan, UniqueHandle file, const std::wstring& program) {
  if (WritePatches(file.Get(), plan, &Patch::after)) {
    file.Reset();
    if (!plan.group || StoreGroup(program, *plan.group)) return true;
    file = OpenForWriting(program, OPEN_EXISTING);
  }
  WritePatches(file.Get(), plan, &Patch::before);
  return false;
}

std::optional<size_t> Replace(BDS& bds, const std::wstring& program, const std::wstring& iconFile, int number,
                              int flags) {
  if (number <= 0) return Fail(bds, Message::IconInvalidIconIndex);
  if (!LocateFile(program)) return Fail(bds, Message::IconExeFileNotFound);
  if (!LocateFile(iconFile)) return Fail(bds, Message::IconIcoFileNotFound);
  auto exe = OpenExecutable(bds, program, ExeAccess::Update);
  if (!exe) return std::nullopt;
  if (exe->kind == ExeKind::Other) return Fail(bds, Message::IconNotWindowsExeFile);

  const auto plan =
      exe->kind == ExeKind::Ne ? PlanForNe(bds, *exe, iconFile, number) : PlanForPe(bds, *exe, iconFile, number, flags);
  if (!plan) return std::nullopt;
  if (!CarryOut(*plan, exe->file.TakeFile(), program)) return Fail(bds, Message::IconInvalidExeFile);
  return plan->patches.size();
}

void ReplaceIcons(Call& call) {
  call.Return(IconReplace(call.bds, Widen(call.Text<char>(1)), Widen(call.Text<char>(2)), call.Int(3, 1), call.Int(4)));
}

const BuiltinGroup kIconReplacingBuiltins = {{Keyword::IconReplace, ReplaceIcons}};

}  // namespace

int IconReplace(BDS& bds, const std::wstring& program, const std::wstring& iconFile, int number, int flags) {
  return static_cast<int>(Replace(bds, program, iconFile, number, flags).value_or(0));
}
