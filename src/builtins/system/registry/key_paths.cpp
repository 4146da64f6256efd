#include "builtins/system/registry/key_paths.h"

namespace {

constexpr size_t kMaxSubkeyLength = 2049;

}  // namespace

std::optional<REGSAM> RegViewFlags(BDS& bds, int view, std::wstring_view subkey) {
  if (view != kDefaultView && view != kView32 && view != kView64) return Fail(bds, Message::InvalidFlag);
  if (view == kDefaultView) view = bds.State<RegistryState>().defaultView;
  if ((view == kView32 || view == kView64) && ToUpper(subkey).find(L"WOW6432NODE") != subkey.npos) {
    return Fail(bds, Message::RegSubkeyStringCannotContainWOW6432node);
  }
  return view == kLenient32 || view == kView32 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
}

std::optional<RegistryItem> SplitKeyValueName(BDS& bds, std::wstring_view text) {
  const size_t bracket = text.find('[');
  if (bracket == text.npos) return RegistryItem{.subkey = std::wstring(text)};
  std::wstring_view subkey = text.substr(0, bracket);
  if (subkey.size() > kMaxSubkeyLength) return Fail(bds, Message::RegSubkeyStringTooLong);
  if (!text.ends_with(']')) return Fail(bds, Message::RegBadDataItem);
  if (subkey.ends_with('\\')) subkey.remove_suffix(1);
  return RegistryItem{std::wstring(subkey), std::wstring(text.substr(bracket + 1, text.size() - bracket - 2))};
}

LSTATUS OpenKeyAt(HKEY parent, CText<wchar_t> subkey, REGSAM access, UniqueKey& key) {
  if (subkey.size() > kLongestKeyPath) return ERROR_FILENAME_EXCED_RANGE;
  return RegOpenKeyExW(parent, subkey.c_str(), 0, access, key.Receive());
}

LSTATUS CreateKeyAt(HKEY parent, CText<wchar_t> subkey, REGSAM access, UniqueKey& key) {
  if (subkey.size() > kLongestKeyPath) return ERROR_FILENAME_EXCED_RANGE;
  return RegCreateKeyExW(parent, subkey.c_str(), 0, nullptr, 0, access, nullptr, key.Receive(), nullptr);
}

WorkingKey::WorkingKey(const Call& call, const std::wstring& subkey, int view, REGSAM access, Message failure,
                       Missing missing) {
  const HKEY parent = KeyArgument(call);
  if (subkey.empty()) {
    key_ = parent;
    return;
  }
  const auto viewBits = RegViewFlags(call.bds, view, subkey);
  if (!viewBits) return;
  access |= *viewBits;
  const LSTATUS status = missing == Missing::IsCreated ? CreateKeyAt(parent, subkey, access, opened_)
                                                       : OpenKeyAt(parent, subkey, access, opened_);
  if (status == ERROR_SUCCESS) {
    key_ = opened_.Get();
  } else {
    call.bds.error = failure;
  }
}
