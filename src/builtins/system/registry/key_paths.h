// What all registry built-ins share: how scripts name keys and values, and which view of the registry they get.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <unordered_map>

#include "base/owners.h"
#include "core/language/call.h"

// Script integers hold keys in 32 bits. The root keys are those numbers extended with their sign.
inline HKEY KeyArgument(const Call& call, int position = 1) {
  return static_cast<HKEY>(LongToHandle(call.Int(position)));
}

// The first two can only be the default. The last two refuse subkeys that name the 32-bit branch themselves.
enum RegistryView { kDefaultView = 0, kLenient32 = 1, kLenient64 = 2, kView32 = 32, kView64 = 64 };

enum class RemoteSystem { Bits32 = 1, Bits64 };

struct RegistryState : AreaState {
  int defaultView = kLenient64;
  // The open keys at and below a remote root whose system the script has named.
  std::unordered_map<HKEY, RemoteSystem> remoteKeys;
  // The full names, in upper case, of the hives that RegLoadHive loaded.
  std::set<std::wstring> loadedHives;
};

// The access bits that select a view; nothing, with the error word set, when it is not valid for the subkey.
std::optional<REGSAM> RegViewFlags(BDS& bds, int view, std::wstring_view subkey);

// "Software\App[Version]", "[Version]", or "Software\App" for the default value.
struct RegistryItem {
  std::wstring subkey, name;
};
std::optional<RegistryItem> SplitKeyValueName(BDS& bds, std::wstring_view text);

// The system counts a key's path in 16 bits and cuts a longer one short, where it names one of the key's parents.
constexpr size_t kLongestKeyPath = 32766;

// RegOpenKeyExW and RegCreateKeyExW, refusing a path that the system would cut.
LSTATUS OpenKeyAt(HKEY parent, CText<wchar_t> subkey, REGSAM access, UniqueKey& key);
LSTATUS CreateKeyAt(HKEY parent, CText<wchar_t> subkey, REGSAM access, UniqueKey& key);

// A key for the length of one call: the subkey of the call's first argument or, for the empty subkey, that key itself.
class WorkingKey {
 public:
  enum class Missing { Fails, IsCreated };

  // False when the subkey cannot be opened, which sets `failure`, and when the view is refused.
  WorkingKey(const Call& call, const std::wstring& subkey, int view, REGSAM access, Message failure,
             Missing missing = Missing::Fails);

  explicit operator bool() const { return key_.has_value(); }
  HKEY Get() const { return *key_; }

 private:
  UniqueKey opened_;
  std::optional<HKEY> key_;
};
