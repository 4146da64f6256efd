// Reading, writing and deleting the entries of WIN.INI and, with "Pvt", of any other INI file.
#include "base/paths.h"
#include "core/language/call.h"

namespace {

constexpr DWORD kReadBufferSize = 0xFFFF;
constexpr UINT kBroadcastTimeout = 1000;
constexpr std::string_view kWholeSection = "692837";

struct Entry {
  const char* section = nullptr;
  const char* key = nullptr;
  const char* value = nullptr;
};

Entry EntryOf(const Call& call) {
  return {call.Text<char>(1).c_str(), call.Text<char>(2).c_str(), call.Text<char>(3).c_str()};
}

// Three empty texts ask Windows to flush its copy of the file.
bool IsFlush(const Entry& entry) { return !*entry.section && !*entry.key && !*entry.value; }

// The one key that may stand many times in its section, so that the profile functions would damage it.
bool IsDeviceList(const Entry& entry) {
  return EqualsNoCase(entry.section, "386ENH") && EqualsNoCase(entry.key, "DEVICE");
}

const char* KeyToDelete(const Entry& entry) { return entry.key == kWholeSection ? nullptr : entry.key; }

void IniRead(Call& call) {
  const auto [section, key, fallback] = EntryOf(call);
  std::string text(kReadBufferSize, '\0');
  text.resize(GetProfileStringA(section, key, fallback, text.data(), kReadBufferSize));
  call.Return(text);
}

bool FitsProfile(CText<char> file) { return FitsProfileFunctions(Widen(file)); }

void IniReadPvt(Call& call) {
  const Entry entry = EntryOf(call);
  if (IsDeviceList(entry)) return call.Fail(Message::IniDeviceKeyRefused);
  if (!FitsProfile(call.Text<char>(4))) return call.Return(entry.value);
  std::string text(kReadBufferSize, '\0');
  text.resize(GetPrivateProfileStringA(entry.section, entry.key, entry.value, text.data(), kReadBufferSize,
                                       call.Text<char>(4).c_str()));
  call.Return(text);
}

void IniWrite(Call& call) {
  const Entry entry = EntryOf(call);
  if (IsFlush(entry)) {
    WriteProfileStringA(nullptr, nullptr, nullptr);
    return call.Return(1);
  }
  if (!WriteProfileStringA(entry.section, entry.key, entry.value)) return;
  SendMessageTimeoutA(HWND_BROADCAST, WM_WININICHANGE, 0, reinterpret_cast<LPARAM>(entry.section), SMTO_ABORTIFHUNG,
                      kBroadcastTimeout, nullptr);
  call.Return(1);
}

void IniWritePvt(Call& call) {
  const Entry entry = EntryOf(call);
  const char* file = call.Text<char>(4).c_str();
  if (!FitsProfile(call.Text<char>(4))) return call.Return(0);
  if (IsFlush(entry)) {
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, file);
    return call.Return(1);
  }
  if (IsDeviceList(entry)) return call.Fail(Message::IniDeviceKeyRefused);
  call.Return(WritePrivateProfileStringA(entry.section, entry.key, entry.value, file) != FALSE);
}

void IniDelete(Call& call) {
  const Entry entry = EntryOf(call);
  WriteProfileStringA(entry.section, KeyToDelete(entry), nullptr);
}

void IniDeletePvt(Call& call) {
  const Entry entry = EntryOf(call);
  if (!FitsProfile(call.Text<char>(3))) return;
  WritePrivateProfileStringA(entry.section, KeyToDelete(entry), nullptr, call.Text<char>(3).c_str());
}

const PostingBuiltinGroup kIniBuiltins = {
    {Keyword::IniDelete, IniDelete},   {Keyword::IniDeletePvt, IniDeletePvt}, {Keyword::IniRead, IniRead},
    {Keyword::IniReadPvt, IniReadPvt}, {Keyword::IniWrite, IniWrite},         {Keyword::IniWritePvt, IniWritePvt},
};

}  // namespace
