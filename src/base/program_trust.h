// What Windows knows about a program's signature, its manifest and the rights of this process.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Whether the file has a signature that the system trusts.
bool VerifyFileTrust(const std::wstring& file);

// The start of a program's manifest; empty when it has none.
std::string ReadManifestResource(const std::wstring& file);
// The value of the first attribute of that name, in a manifest that asks for an execution level.
std::optional<std::string_view> ExecutionLevelAttribute(std::string_view manifest, std::string_view name);
inline bool RequestsExecutionLevel(std::string_view manifest) {
  return manifest.find("requestedExecutionLevel") != manifest.npos;
}

// The system error for a program that must be started with more rights.
constexpr unsigned long kElevationRequired = 740;

// The TOKEN_ELEVATION_TYPE of the process, 1 to 3; 0 when it cannot be told.
int UacElevationLevel();

// Enables a privilege in the token of the process or of the impersonating thread. Null on success; else the name of
// the call that failed, with the reason in the thread's last error.
enum class TokenOf { Process, Thread };
const char* TryEnablePrivilege(const char* privilege, TokenOf owner);
