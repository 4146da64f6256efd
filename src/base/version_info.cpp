#include "base/version_info.h"

#include <cstring>
#include <vector>

#include "base/number_text.h"
#include "base/paths.h"
#include "base/text.h"

namespace {

constexpr const wchar_t* kUsualLanguages[] = {L"040904E4", L"040904B0", L"000004E4",
                                              L"04090000", L"00000000", L"000004B0"};
constexpr size_t kMaxTranslations = 25;

// The system follows the 16-bit lengths inside the resource without checking them. Zeros behind it keep a damaged
// one from leading out of the block.
constexpr size_t kGuardBytes = 0x40000;

class VersionBlock {
 public:
  bool Load(const std::wstring& file) {
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), nullptr);
    if (size == 0) return false;
    bytes_.resize(size + kGuardBytes);
    return GetFileVersionInfoW(file.c_str(), 0, size, bytes_.data());
  }

  // The value at a path as an array of T. The system counts texts in characters and all else in bytes.
  template <class T>
  std::optional<std::vector<T>> Query(const std::wstring& path) const {
    void* found = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(bytes_.data(), path.c_str(), &found, &length)) return std::nullopt;
    const size_t offset = reinterpret_cast<uintptr_t>(found) - reinterpret_cast<uintptr_t>(bytes_.data());
    const size_t room = offset < bytes_.size() ? (bytes_.size() - offset) / sizeof(T) : 0;
    std::vector<T> items(std::min<size_t>(kIsWide<T> ? length : length / sizeof(T), room));
    if (!items.empty()) std::memcpy(items.data(), found, items.size() * sizeof(T));
    return items;
  }

 private:
  std::vector<char> bytes_;
};

std::string VersionText(DWORD high, DWORD low) {
  return Format("%d,%d,%d,%d", HIWORD(high), LOWORD(high), HIWORD(low), LOWORD(low));
}

std::optional<std::string> FixedField(const VS_FIXEDFILEINFO& info, std::wstring_view key) {
  if (EqualsNoCase(key, L"#FileVersion")) return VersionText(info.dwFileVersionMS, info.dwFileVersionLS);
  if (EqualsNoCase(key, L"#ProductVersion")) return VersionText(info.dwProductVersionMS, info.dwProductVersionLS);
  const std::pair<const wchar_t*, DWORD> numbers[] = {{L"#FileFlagsMask", info.dwFileFlagsMask},
                                                      {L"#FileFlags", info.dwFileFlags},
                                                      {L"#FileOS", info.dwFileOS},
                                                      {L"#FileType", info.dwFileType},
                                                      {L"#FileSubtype", info.dwFileSubtype}};
  for (const auto& [name, number] : numbers) {
    if (EqualsNoCase(key, name)) return IntToText(static_cast<int32_t>(number));
  }
  return std::nullopt;
}

std::optional<std::wstring> StringValue(const VersionBlock& block, std::wstring_view language, std::wstring_view key) {
  const auto text =
      block.Query<wchar_t>(std::wstring(L"\\StringFileInfo\\").append(language).append(L"\\").append(key));
  if (!text) return std::nullopt;
  return std::wstring(text->begin(), std::ranges::find(*text, L'\0'));
}

std::wstring Translations(const VersionBlock& block) {
  auto entries = block.Query<DWORD>(L"\\VarFileInfo\\Translation").value_or(std::vector<DWORD>());
  entries.resize(std::min(entries.size(), kMaxTranslations));
  std::string list;
  for (const DWORD entry : entries)
    list += Format("%s%04x%04x", list.empty() ? "" : "\t", LOWORD(entry), HIWORD(entry));
  return Widen(list);
}

std::wstring Lookup(const VersionBlock& block, std::wstring_view language, std::wstring_view key) {
  if (key.empty()) return language.empty() ? Translations(block) : L"";
  if (key.front() == '#') {
    const auto fixed = block.Query<VS_FIXEDFILEINFO>(L"\\");
    if (!fixed || fixed->empty()) return L"";
    if (const auto field = FixedField(fixed->front(), key)) return Widen(*field);
  }
  if (!language.empty()) return StringValue(block, language, key).value_or(L"");
  for (const wchar_t* usual : kUsualLanguages) {
    if (auto value = StringValue(block, usual, key)) return *value;
  }
  return L"";
}

}  // namespace

std::optional<std::wstring> FileVerInfo(std::wstring_view name, std::wstring_view language, std::wstring_view key) {
  const auto file = LocateFile(name);
  if (!file) return std::nullopt;
  VersionBlock block;
  return block.Load(*file) ? Lookup(block, language, key) : L"NONE";
}
