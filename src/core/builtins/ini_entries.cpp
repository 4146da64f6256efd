// Reading, writing and deleting the entries of WIN.INI and, with "Pvt", of any other INI file.
#include "base/file_io.h"
#include "base/paths.h"
#include "core/language/call.h"

namespace {

constexpr DWORD kReadBufferSize = 0xFFFF;
constexpr UINT kBroadcastTimeout = 1000;
constexpr std::string_view kWholeSection = "692837";

// The texts of an entry, widened by the engine itself for the 16-bit profile functions. The 8-bit ones widen each
// argument into a counted string of the system, which holds at most 32,766 characters: a longer section, key or
// value is refused there and, under Wine, read through a pointer that was never set. The 16-bit forms take texts of
// any length, and the 8-bit forms convert with the same ANSI code page.
struct Entry {
  std::string_view section, key, value;  // as the script gave them
  std::wstring wideSection, wideKey, wideValue;
};

Entry EntryOf(const Call& call) {
  const CText<char> section = call.Text<char>(1), key = call.Text<char>(2), value = call.Text<char>(3);
  return {section, key, value, Widen(section), Widen(key), Widen(value)};
}

// Three empty texts ask Windows to flush its copy of the file.
bool IsFlush(const Entry& entry) { return entry.section.empty() && entry.key.empty() && entry.value.empty(); }

// The one key that may stand many times in its section, so that the profile functions would damage it.
bool IsDeviceList(const Entry& entry) {
  return EqualsNoCase(entry.section, "386ENH") && EqualsNoCase(entry.key, "DEVICE");
}

const wchar_t* KeyToDelete(const Entry& entry) { return entry.key == kWholeSection ? nullptr : entry.wideKey.c_str(); }

// The value, or the default, cut to the read buffer: at most 65,534 bytes. No file means WIN.INI.
std::string ReadValue(const Entry& entry, const wchar_t* file) {
  std::wstring text(kReadBufferSize, L'\0');
  const wchar_t *section = entry.wideSection.c_str(), *key = entry.wideKey.c_str(), *value = entry.wideValue.c_str();
  text.resize(file ? GetPrivateProfileStringW(section, key, value, text.data(), kReadBufferSize, file)
                   : GetProfileStringW(section, key, value, text.data(), kReadBufferSize));
  return std::string(Truncated(Narrow(text), kReadBufferSize - 1));  // the 8-bit buffer
}

void IniRead(Call& call) { call.Return(ReadValue(EntryOf(call), nullptr)); }

// Whether the entry may be written to the file. The profile functions write the whole file anew, and under Wine say
// that they did also where the volume had no room for it or the name is a device: the file is then cut short, and
// what followed the cut is lost. So an entry goes only to a disk file, or a new one, on a volume with room for the
// entry in the widest form that it may take there. `name` is the file as the profile functions name it.
bool MayWriteEntry(const std::wstring& name, const Entry& entry) {
  constexpr uint64_t kMostBytesPerUnit = 3;  // UTF-8
  constexpr uint64_t kFramingBytes = 8;      // the brackets, the equals sign and two line ends
  constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  const UniqueHandle existing(CreateFileW(name.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
  if (existing && !IsDiskFile(existing.Get())) return false;
  const auto available =
      existing ? FreeBytesOfVolume(existing.Get()) : FreeBytesAt(std::wstring(SplitPath(name).folder));
  const uint64_t units = entry.wideSection.size() + entry.wideKey.size() + entry.wideValue.size();
  return !available || *available >= units * kMostBytesPerUnit + kFramingBytes;
}

bool FitsProfile(CText<char> file) { return FitsProfileFunctions(Widen(file)); }

void IniReadPvt(Call& call) {
  const Entry entry = EntryOf(call);
  if (IsDeviceList(entry)) return call.Fail(Message::IniDeviceKeyRefused);
  if (!FitsProfile(call.Text<char>(4))) return call.Return(Truncated(entry.value, kReadBufferSize - 1));
  call.Return(ReadValue(entry, Widen(call.Text<char>(4)).c_str()));
}

void IniWrite(Call& call) {
  const Entry entry = EntryOf(call);
  if (IsFlush(entry)) {
    WriteProfileStringW(nullptr, nullptr, nullptr);
    return call.Return(1);
  }
  if (!MayWriteEntry(ProfileFileName(L"win.ini"), entry) ||
      !WriteProfileStringW(entry.wideSection.c_str(), entry.wideKey.c_str(), entry.wideValue.c_str())) {
    return;
  }
  SendMessageTimeoutA(HWND_BROADCAST, WM_WININICHANGE, 0, reinterpret_cast<LPARAM>(call.Text<char>(1).c_str()),
                      SMTO_ABORTIFHUNG, kBroadcastTimeout, nullptr);
  call.Return(1);
}

void IniWritePvt(Call& call) {
  const Entry entry = EntryOf(call);
  const std::wstring file = Widen(call.Text<char>(4));
  const std::wstring name = ProfileFileName(file);
  if (name.size() >= MAX_PATH) return call.Return(0);
  if (IsFlush(entry)) {
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, file.c_str());
    return call.Return(1);
  }
  if (IsDeviceList(entry)) return call.Fail(Message::IniDeviceKeyRefused);
  if (!MayWriteEntry(name, entry)) return call.Return(0);
  call.Return(WritePrivateProfileStringW(entry.wideSection.c_str(), entry.wideKey.c_str(), entry.wideValue.c_str(),
                                         file.c_str()) != FALSE);
}

void IniDelete(Call& call) {
  const Entry entry = EntryOf(call);
  WriteProfileStringW(entry.wideSection.c_str(), KeyToDelete(entry), nullptr);
}

void IniDeletePvt(Call& call) {
  const Entry entry = EntryOf(call);
  if (!FitsProfile(call.Text<char>(3))) return;
  WritePrivateProfileStringW(entry.wideSection.c_str(), KeyToDelete(entry), nullptr, Widen(call.Text<char>(3)).c_str());
}

const PostingBuiltinGroup kIniBuiltins = {
    {Keyword::IniDelete, IniDelete},   {Keyword::IniDeletePvt, IniDeletePvt}, {Keyword::IniRead, IniRead},
    {Keyword::IniReadPvt, IniReadPvt}, {Keyword::IniWrite, IniWrite},         {Keyword::IniWritePvt, IniWritePvt},
};

}  // namespace
