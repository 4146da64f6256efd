// Opening, listing and deleting keys; remote registries, hives and App Paths entries.
#include "base/number_text.h"
#include "base/paths.h"
#include "base/registry.h"
#include "builtins/files/file_times.h"
#include "builtins/system/programs/associations.h"
#include "builtins/system/registry/key_paths.h"
#include "core/builtins/log_off.h"
#include "core/diagnostics/error_info.h"

namespace {

// Windows names keys in at most 255 characters, but Wine makes them of 256, and a name that does not fit would end
// a listing there.
constexpr DWORD kKeyNameRoom = 2050;
constexpr DWORD kValueNameRoom = 16384;

struct Explanation {
  LSTATUS status;
  Message message;
};

// Records a failed call, and fails with the message for its status.
bool Check(BDS& bds, LSTATUS status, const char* name, Message otherwise,
           std::initializer_list<Explanation> known = {}) {
  if (status == ERROR_SUCCESS) return true;
  ReportLastError(bds, status, name, Tell::ErrorInfoToo);
  const auto found = std::ranges::find(known, status, &Explanation::status);
  return Fail(bds, found == known.end() ? otherwise : found->message);
}

std::wstring SubkeyArgument(const Call& call) { return std::wstring(call.Text<wchar_t>(2)); }

// Without a subkey the view is not even looked at.
std::optional<REGSAM> SubkeyView(const Call& call, int view) {
  return call.Text<wchar_t>(2).empty() ? 0 : RegViewFlags(call.bds, view, call.Text<wchar_t>(2));
}

// Hands a key that was opened below argument 1 to the script.
void ReturnKey(Call& call, UniqueKey key) {
  auto& remote = call.bds.State<RegistryState>().remoteKeys;
  if (const auto parent = remote.find(KeyArgument(call)); parent != remote.end()) {
    remote.emplace(key.Get(), parent->second);
  }
  call.Return(HandleToLong(key.Release()));
}

void CreateKey(Call& call) {
  const auto view = SubkeyView(call, call.Int(3));
  if (!view) return;
  UniqueKey key;
  const LSTATUS status = CreateKeyAt(KeyArgument(call), call.Text<wchar_t>(2), KEY_READ | KEY_WRITE | *view, key);
  if (Check(call.bds, status, "RegCreateKey", Message::RegCreateKeyFailed)) ReturnKey(call, std::move(key));
}

LSTATUS OpenSubkey(const Call& call, REGSAM access, UniqueKey& key) {
  return OpenKeyAt(KeyArgument(call), call.Text<wchar_t>(2), access, key);
}

void OpenKey(Call& call) {
  const auto view = SubkeyView(call, call.Int(3));
  UniqueKey key;
  if (view &&
      Check(call.bds, OpenSubkey(call, KEY_READ | KEY_WRITE | *view, key), "RegOpenKey", Message::RegOpenKeyFailed)) {
    ReturnKey(call, std::move(key));
  }
}

std::optional<REGSAM> OpenMode(std::string_view mode) {
  if (IsIntegerText(mode)) return TextToInt(Trim(mode));
  if (EqualsNoCase(mode, "READ")) return KEY_READ;
  if (EqualsNoCase(mode, "WRITE")) return KEY_WRITE;
  if (EqualsNoCase(mode, "FULL")) return KEY_ALL_ACCESS;
  return std::nullopt;
}

void OpenKeyWithMode(Call& call) {
  const auto access = OpenMode(call.Text<char>(3));
  if (!access) return call.Fail(Message::RegOpenKeyExInvalidMode);
  if (!IsIntegerText(call.Text<char>(4))) return call.Fail(Message::InvalidFlag);
  const auto view = SubkeyView(call, TextToInt(Trim(call.Text<char>(4))));
  if (!view) return;
  UniqueKey key;
  if (OpenSubkey(call, *access | *view, key) != ERROR_SUCCESS) return call.Fail(Message::RegOpenKeyFailed);
  ReturnKey(call, std::move(key));
}

void KeyExists(Call& call) {
  UniqueKey key;
  const auto view = SubkeyView(call, call.Int(3));
  call.Return(view && OpenSubkey(call, KEY_QUERY_VALUE | *view, key) == ERROR_SUCCESS);
}

void CloseKey(Call& call) {
  if (RegCloseKey(KeyArgument(call)) != ERROR_SUCCESS) return call.Fail(Message::RegCloseKeyFailed);
  call.bds.State<RegistryState>().remoteKeys.erase(KeyArgument(call));
  call.Return(1);
}

void SetDefaultView(Call& call) {
  const int view = call.Int(1) == kDefaultView ? kLenient64 : call.Int(1);
  if (view != kLenient32 && view != kLenient64 && view != kView32 && view != kView64) {
    return call.Fail(Message::InvalidFlag);
  }
  call.Return(std::exchange(call.bds.State<RegistryState>().defaultView, view));
}

void Connect(Call& call) {
  const auto system = call.Text<char>(3);
  const bool is32Bit = EqualsNoCase(system, "REMOTEOS32");
  if (!system.empty() && !is32Bit && !EqualsNoCase(system, "REMOTEOS64")) return call.Fail(Message::InvalidFlag);
  // Wine turns a longer name into a 16-bit text that it leaves unset, reads through that, and may crash or answer
  // with a key of this computer.
  constexpr size_t kLongestComputerName = 32766;
  const auto computer = call.Text<char>(1);
  UniqueKey key;
  const LSTATUS status = computer.size() > kLongestComputerName
                             ? ERROR_INVALID_COMPUTERNAME
                             : RegConnectRegistryA(computer.c_str(), KeyArgument(call, 2), key.Receive());
  if (!Check(call.bds, status, "RegConnectRegistry", Message::RegConnectFailed,
             {{ERROR_INVALID_HANDLE, Message::RegConnectInvalidHandle},
              {ERROR_BAD_NETPATH, Message::RegConnectInvalidComputerName},
              {ERROR_INVALID_COMPUTERNAME, Message::RegConnectInvalidComputerName},
              {ERROR_DLL_INIT_FAILED, Message::RegConnectRemoteServiceNotInstalled}})) {
    return;
  }
  if (!system.empty()) {
    call.bds.State<RegistryState>().remoteKeys.emplace(key.Get(),
                                                       is32Bit ? RemoteSystem::Bits32 : RemoteSystem::Bits64);
  }
  call.Return(HandleToLong(key.Release()));
}

LSTATUS SubkeyName(HKEY key, DWORD index, std::wstring& name) {
  wchar_t buffer[kKeyNameRoom];
  DWORD length = kKeyNameRoom;
  const LSTATUS status = RegEnumKeyExW(key, index, buffer, &length, nullptr, nullptr, nullptr, nullptr);
  name = status == ERROR_SUCCESS ? buffer : L"";
  return status;
}

LSTATUS RegDeleteKeyTree(HKEY parent, const std::wstring& subkey, REGSAM view) {
  if (subkey.empty()) return ERROR_BADKEY;
  UniqueKey key;
  LSTATUS status = OpenKeyAt(parent, subkey, view | DELETE | KEY_ENUMERATE_SUB_KEYS, key);
  for (std::wstring child; status == ERROR_SUCCESS;) {
    status = SubkeyName(key.Get(), 0, child);
    if (status == ERROR_NO_MORE_ITEMS) return RegDeleteKeyExW(parent, subkey.c_str(), view, 0);
    if (status == ERROR_SUCCESS) status = RegDeleteKeyTree(key.Get(), child, view);
  }
  return status;
}

void DeleteKey(Call& call) {
  const std::wstring subkey = SubkeyArgument(call);
  // Backslashes alone would name the key itself.
  if (subkey.find_first_not_of('\\') == subkey.npos) return call.Fail(Message::RegDeleteKeySubkeyCannotBlank);
  const auto view = SubkeyView(call, call.Int(3));
  call.Return(view && Check(call.bds, RegDeleteKeyTree(KeyArgument(call), subkey, *view), "RegDeleteKey",
                            Message::RegDeleteKeyFailed));
}

void QuerySubkey(Call& call) {
  std::wstring name;
  SubkeyName(KeyArgument(call), call.Int(2), name);
  call.Return(name);
}

void AddToList(std::wstring& list, std::wstring_view name) {
  if (!list.empty() && !name.empty()) list += '\t';
  list += name;
}

void QuerySubkeys(Call& call) {
  std::wstring list, name;
  for (DWORD index = 0; SubkeyName(KeyArgument(call), index, name) == ERROR_SUCCESS; ++index) AddToList(list, name);
  call.Return(list);
}

void QueryValueNames(Call& call) {
  const WorkingKey key(call, SubkeyArgument(call), call.Int(3), KEY_QUERY_VALUE, Message::RegCannotOpenSubkey);
  if (!key) return;
  std::wstring list, name(kValueNameRoom, L'\0');
  for (DWORD index = 0;; ++index) {
    DWORD length = kValueNameRoom;
    if (RegEnumValueW(key.Get(), index, name.data(), &length, nullptr, nullptr, nullptr, nullptr)) break;
    AddToList(list, name.c_str());
  }
  call.Return(list);
}

void QueryLastWriteTime(Call& call) {
  const WorkingKey key(call, SubkeyArgument(call), call.Int(3), KEY_QUERY_VALUE, Message::RegCannotOpenSubkey);
  if (!key) return;
  FILETIME written;
  const LSTATUS status = RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                          nullptr, nullptr, nullptr, &written);
  if (Check(call.bds, status, "RegQueryInfoKey", Message::RegDoQueryKeyLastWriteTimeFailed)) {
    call.Return(Widen(FormatFileTimeYmdHms(call.bds, written)));
  }
}

// The system's name of a key, "\REGISTRY\MACHINE\...": nothing when the key cannot be opened, or is on another
// computer.
std::optional<std::wstring> FullKeyName(HKEY parent, CText<wchar_t> subkey) {
  using QueryKey = LONG NTAPI(HANDLE, int, void*, ULONG, ULONG*);
  static const auto query = FindExport<QueryKey>(GetModuleHandleW(L"ntdll"), "NtQueryKey");
  constexpr int kKeyNameInformation = 3;
  UniqueKey key;
  if (!query || OpenKeyAt(parent, subkey, KEY_QUERY_VALUE, key) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  // A length in bytes, then the name.
  std::vector<ULONG> record(MAX_PATH);
  for (;;) {
    ULONG size = 0;
    const LONG status =
        query(key.Get(), kKeyNameInformation, record.data(), static_cast<ULONG>(record.size() * sizeof(ULONG)), &size);
    if (status >= 0) return std::wstring(reinterpret_cast<const wchar_t*>(&record[1]), record[0] / sizeof(wchar_t));
    if (size <= record.size() * sizeof(ULONG)) return std::nullopt;
    record.resize(size / sizeof(ULONG) + 1);
  }
}

// Windows lists each hive that it holds under its full name; Wine lists none, and its RegUnLoadKey deletes whatever
// key it is given, with everything below it. So a key whose name is known is unloaded only when it is a hive that the
// system lists or that this engine loaded.
bool MayBeHive(BDS& bds, const std::optional<std::wstring>& name) {
  return !name || bds.State<RegistryState>().loadedHives.contains(ToUpper(*name)) ||
         ReadRegistryValue(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\hivelist", *name).has_value();
}

bool MayChangeHives(BDS& bds) {
  return EnablePrivilege(bds, "SeRestorePrivilege") || Fail(bds, Message::RegLoadCannotSetNtSecurityPrivilege);
}

// Wine makes the key before it reads the file and keeps it when the file is no hive, where it stops the load of the
// right file later. So a key that was not there before a failed load is removed again.
LSTATUS LoadKey(HKEY parent, CText<wchar_t> subkey, CText<wchar_t> file) {
  if (subkey.size() > kLongestKeyPath) return ERROR_FILENAME_EXCED_RANGE;
  const bool existed = [&] {
    UniqueKey key;
    return OpenKeyAt(parent, subkey, MAXIMUM_ALLOWED, key) == ERROR_SUCCESS;
  }();
  const LSTATUS status = RegLoadKeyW(parent, subkey.c_str(), file.c_str());
  if (status != ERROR_SUCCESS && !existed) RegDeleteKeyW(parent, subkey.c_str());
  return status;
}

void LoadHive(Call& call) {
  if (!MayChangeHives(call.bds)) return;
  const auto subkey = call.Text<wchar_t>(2);
  const LSTATUS status = LoadKey(KeyArgument(call), subkey, call.Text<wchar_t>(3));
  const auto name = status == ERROR_SUCCESS ? FullKeyName(KeyArgument(call), subkey) : std::nullopt;
  if (name) call.bds.State<RegistryState>().loadedHives.insert(ToUpper(*name));
  call.Return(Check(call.bds, status, "RegLoadKey", Message::RegLoadFailed,
                    {{ERROR_ACCESS_DENIED, Message::RegLoadAccessDenied},
                     {ERROR_INVALID_HANDLE, Message::RegLoadInvalidKeyHandle},
                     {ERROR_SHARING_VIOLATION, Message::RegLoadHiveSharingViolation},
                     {ERROR_BADDB, Message::RegLoadHiveFileNotValidHive},
                     {ERROR_BADKEY, Message::RegLoadHiveBadKey},
                     {ERROR_REGISTRY_IO_FAILED, Message::RegLoadHiveFileNotFound}}));
}

void UnloadHive(Call& call) {
  if (!MayChangeHives(call.bds)) return;
  const auto subkey = call.Text<wchar_t>(2);
  const auto name = FullKeyName(KeyArgument(call), subkey);
  const LSTATUS status = subkey.size() > kLongestKeyPath ? ERROR_FILENAME_EXCED_RANGE
                         : MayBeHive(call.bds, name)     ? RegUnLoadKeyW(KeyArgument(call), subkey.c_str())
                                                         : ERROR_INVALID_PARAMETER;
  if (status == ERROR_SUCCESS && name) call.bds.State<RegistryState>().loadedHives.erase(ToUpper(*name));
  call.Return(Check(call.bds, status, "RegUnLoadKey", Message::RegLoadFailed,
                    {{ERROR_ACCESS_DENIED, Message::RegLoadAccessDenied},
                     {ERROR_INVALID_HANDLE, Message::RegLoadInvalidKeyHandle},
                     {ERROR_INVALID_PARAMETER, Message::RegUnloadHiveInvalidSubkey},
                     {ERROR_BADKEY, Message::RegUnloadHiveBadKeySubkey}}));
}

bool WriteText(HKEY key, const wchar_t* name, CText<wchar_t> text) {
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

void RegisterApp(Call& call) {
  const auto program = SearchSystemPath(std::wstring(call.Text<wchar_t>(1)), L".EXE");
  if (!program) return call.Fail(Message::RegAppFileNotFound);
  const auto view = RegViewFlags(call.bds, call.Int(3), {});
  if (!view) return;
  const auto searchPath = call.Text<wchar_t>(2);
  UniqueKey key;
  const bool written =
      RegCreateKeyExW(HKEY_LOCAL_MACHINE, AppPathsKey(SplitPath(*program).fileName).c_str(), 0, nullptr, 0,
                      KEY_SET_VALUE | *view, nullptr, key.Receive(), nullptr) == ERROR_SUCCESS &&
      WriteText(key.Get(), nullptr, *program) && (searchPath.empty() || WriteText(key.Get(), L"Path", searchPath));
  written ? call.Return(1) : call.Fail(Message::RegAppErrorWriting);
}

const PostingBuiltinGroup kKeyBuiltins = {
    {Keyword::RegApp, RegisterApp},
    {Keyword::RegCloseKey, CloseKey},
    {Keyword::RegConnect, Connect},
    {Keyword::RegCreateKey, CreateKey},
    {Keyword::RegDeleteKey, DeleteKey},
    {Keyword::RegExistKey, KeyExists},
    {Keyword::RegLoadHive, LoadHive},
    {Keyword::RegOpenFlags, SetDefaultView},
    {Keyword::RegOpenKey, OpenKey},
    {Keyword::RegOpenKeyEx, OpenKeyWithMode},
    {Keyword::RegQueryItem, QueryValueNames},
    {Keyword::RegQueryKey, QuerySubkey},
    {Keyword::RegQueryKeyLastWriteTime, QueryLastWriteTime},
    {Keyword::RegQueryKeys, QuerySubkeys},
    {Keyword::RegUnloadHive, UnloadHive},
};

}  // namespace
