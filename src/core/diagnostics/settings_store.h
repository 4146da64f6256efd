// The engine's own settings: an INI file in the user's application data, and its mirror in the registry.
#pragma once

#include <string>

// Without a backslash at its end.
std::wstring SettingsDir();
// Asking for the file creates its folder.
std::wstring SettingsFile();

std::string SettingsIniRead(const char* section, const char* key, const char* fallback);
// A null text removes the key.
bool SettingsIniWrite(const char* section, const char* key, const char* text);

std::string SettingsRegGetString(const char* section, const char* name, const char* fallback);
int SettingsRegGetInt(const char* section, const char* name, int fallback);
// A null text removes the value.
bool SettingsRegSetString(const char* section, const char* name, const char* text);
