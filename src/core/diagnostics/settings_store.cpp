#include "core/diagnostics/settings_store.h"

#include <windows.h>

#include <shlobj.h>

#include "base/number_text.h"
#include "base/paths.h"
#include "base/text.h"

namespace {

constexpr size_t kMaxSettingLength = 2049;

std::string MirrorKey(const char* section) { return std::string(R"(Software\Quorvane\Settings\ZURUDEVE\)") + section; }

}  // namespace

std::wstring SettingsDir() {
  wchar_t folder[MAX_PATH] = {};
  const bool found = SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder));
  return JoinPath(found && folder[0] ? folder : WindowsDirectory(), L"Kestrun\\Settings");
}

std::wstring SettingsFile() {
  const std::wstring folder = SettingsDir();
  MakeDirPath(folder);
  return JoinPath(folder, L"ZURUDEVE.INI");
}

std::string SettingsIniRead(const char* section, const char* key, const char* fallback) {
  wchar_t text[kMaxSettingLength + 1];
  GetPrivateProfileStringW(Widen(section).c_str(), Widen(key).c_str(), Widen(fallback).c_str(), text, std::size(text),
                           SettingsFile().c_str());
  return Narrow(text);
}

bool SettingsIniWrite(const char* section, const char* key, const char* text) {
  return WritePrivateProfileStringW(Widen(section).c_str(), Widen(key).c_str(), text ? Widen(text).c_str() : nullptr,
                                    SettingsFile().c_str());
}

std::string SettingsRegGetString(const char* section, const char* name, const char* fallback) {
  char text[kMaxSettingLength + 1];
  DWORD size = sizeof text;
  const DWORD textsOnly = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND;
  const auto status =
      RegGetValueA(HKEY_LOCAL_MACHINE, MirrorKey(section).c_str(), name, textsOnly, nullptr, text, &size);
  return status == ERROR_SUCCESS && size > 0 ? text : fallback;
}

int SettingsRegGetInt(const char* section, const char* name, int fallback) {
  return TextToInt(SettingsRegGetString(section, name, IntToText(fallback).c_str()));
}

bool SettingsRegSetString(const char* section, const char* name, const char* text) {
  const std::string key = MirrorKey(section);
  if (!text) return RegDeleteKeyValueA(HKEY_LOCAL_MACHINE, key.c_str(), name) == ERROR_SUCCESS;
  return RegSetKeyValueA(HKEY_LOCAL_MACHINE, key.c_str(), name, REG_SZ, text, lstrlenA(text) + 1) == ERROR_SUCCESS;
}
