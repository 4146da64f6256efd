#include "base/program_trust.h"

#include <windows.h>

#include <softpub.h>

#include "base/owners.h"
#include "base/text.h"

bool VerifyFileTrust(const std::wstring& file) {
  // Loaded on demand: few scripts need it, and it is slow to start.
  const UniqueModule library(file.empty() ? nullptr
                                          : LoadLibraryExW(L"wintrust.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
  const auto verify = FindExport<decltype(WinVerifyTrust)>(library.Get(), "WinVerifyTrust");
  WINTRUST_FILE_INFO subject{.cbStruct = sizeof subject, .pcwszFilePath = file.c_str()};
  WINTRUST_DATA request{.cbStruct = sizeof request,
                        .dwUIChoice = WTD_UI_NONE,
                        .fdwRevocationChecks = WTD_REVOKE_NONE,
                        .dwUnionChoice = WTD_CHOICE_FILE,
                        .pFile = &subject,
                        .dwProvFlags = WTD_SAFER_FLAG};
  GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
  return verify && verify(nullptr, &action, &request) == ERROR_SUCCESS;
}

std::string ReadManifestResource(const std::wstring& file) {
  constexpr size_t kMaxLength = 1280;
  const UniqueModule program(LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
  const HRSRC resource = program ? FindResourceA(program.Get(), MAKEINTRESOURCEA(1), RT_MANIFEST) : nullptr;
  const void* bytes = resource ? LockResource(LoadResource(program.Get(), resource)) : nullptr;
  if (!bytes) return {};
  const std::string_view manifest(static_cast<const char*>(bytes), SizeofResource(program.Get(), resource));
  return std::string(UpToTerminator(manifest).substr(0, kMaxLength));
}

std::optional<std::string_view> ExecutionLevelAttribute(std::string_view manifest, std::string_view name) {
  const std::string opening = ' ' + std::string(name) + "=\"";
  const size_t at = manifest.find(opening);
  if (!RequestsExecutionLevel(manifest) || at == manifest.npos) return std::nullopt;
  const std::string_view rest = manifest.substr(at + opening.size());
  const size_t end = rest.find('"');
  return end == rest.npos ? std::nullopt : std::optional(rest.substr(0, end));
}

int UacElevationLevel() {
  UniqueHandle token;
  TOKEN_ELEVATION_TYPE type{};
  DWORD size = 0;
  const bool known = OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Receive()) &&
                     GetTokenInformation(token.Get(), TokenElevationType, &type, sizeof type, &size);
  return known ? type : 0;
}

const char* TryEnablePrivilege(const char* privilege, TokenOf owner) {
  TOKEN_PRIVILEGES wanted{.PrivilegeCount = 1, .Privileges = {{.Attributes = SE_PRIVILEGE_ENABLED}}};
  if (!LookupPrivilegeValueA(nullptr, privilege, &wanted.Privileges[0].Luid)) return "LookupPrivilegeValue";

  UniqueHandle token;
  if (owner == TokenOf::Thread) {
    if (!OpenThreadToken(GetCurrentThread(), TOKEN_ADJUST_PRIVILEGES, TRUE, token.Receive())) return "OpenThreadToken";
  } else if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, token.Receive())) {
    return "OpenProcessToken";
  }
  // The call also succeeds for a privilege that the token lacks.
  SetLastError(ERROR_SUCCESS);
  const bool enabled = AdjustTokenPrivileges(token.Get(), FALSE, &wanted, 0, nullptr, nullptr) &&
                       GetLastError() != ERROR_NOT_ALL_ASSIGNED;
  return enabled ? nullptr : "AdjustTokenPrivileges";
}
