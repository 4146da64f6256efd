// Reading the registry. Nothing is assumed about a value's size or its terminator.
#pragma once

#include <optional>
#include <string>

#include "base/owners.h"
#include "base/text.h"

struct RegistryValue {
  DWORD type = REG_NONE;
  std::string bytes;

  // All of the bytes as 16-bit text, terminators included.
  std::wstring Units() const;
  // Up to the first terminator.
  std::wstring Text() const;
  // The same, with the environment variables of a REG_EXPAND_SZ filled in; nothing when that fails.
  std::optional<std::wstring> ExpandedText() const;
};

// A failure leaves its reason in the thread's last error. The empty name is that of the default value.
std::optional<RegistryValue> ReadRegistryValue(HKEY key, CText<wchar_t> name);
std::optional<RegistryValue> ReadRegistryValue(HKEY root, CText<wchar_t> subkey, CText<wchar_t> name);

// Nothing for a text or a result longer than the system expands.
std::optional<std::wstring> ExpandEnvironment(CText<wchar_t> text);
