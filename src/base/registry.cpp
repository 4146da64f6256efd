#include "base/registry.h"

#include <cstring>

std::wstring RegistryValue::Units() const {
  std::wstring units(bytes.size() / sizeof(wchar_t), L'\0');
  std::memcpy(units.data(), bytes.data(), units.size() * sizeof(wchar_t));
  return units;
}

std::wstring RegistryValue::Text() const { return Units().c_str(); }

std::optional<std::wstring> RegistryValue::ExpandedText() const {
  return type == REG_EXPAND_SZ ? ExpandEnvironment(Text()) : Text();
}

std::optional<RegistryValue> ReadRegistryValue(HKEY key, CText<wchar_t> name) {
  RegistryValue value{.bytes = std::string(MAX_PATH * sizeof(wchar_t), '\0')};
  for (;;) {
    auto size = static_cast<DWORD>(value.bytes.size());
    const LSTATUS status =
        RegQueryValueExW(key, name.c_str(), nullptr, &value.type, reinterpret_cast<BYTE*>(value.bytes.data()), &size);
    if (status == ERROR_SUCCESS) {
      value.bytes.resize(size);
      return value;
    }
    if (status != ERROR_MORE_DATA) {
      SetLastError(status);
      return std::nullopt;
    }
    // Performance data does not tell its size.
    value.bytes.resize(std::max<size_t>(size, 2 * value.bytes.size()));
  }
}

std::optional<RegistryValue> ReadRegistryValue(HKEY root, CText<wchar_t> subkey, CText<wchar_t> name) {
  UniqueKey key;
  const LSTATUS status = RegOpenKeyExW(root, subkey.c_str(), 0, KEY_QUERY_VALUE, key.Receive());
  if (status == ERROR_SUCCESS) return ReadRegistryValue(key.Get(), name);
  SetLastError(status);
  return std::nullopt;
}

std::optional<std::wstring> ExpandEnvironment(CText<wchar_t> text) {
  // The system expands in at most this many characters with the terminator. Windows refuses a longer text or result;
  // Wine cuts either short with a length that seems to fit, so a result that fills the room may have been cut.
  constexpr DWORD kRoom = 32767;
  if (text.size() >= kRoom) return std::nullopt;
  std::wstring expanded(kRoom, L'\0');
  const DWORD withTerminator = ExpandEnvironmentStringsW(text.c_str(), expanded.data(), kRoom);
  if (withTerminator == 0 || withTerminator >= kRoom) return std::nullopt;
  expanded.resize(withTerminator - 1);
  return expanded;
}
