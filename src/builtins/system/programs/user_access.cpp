#include "builtins/system/programs/user_access.h"

#include <windows.h>

#include <sddl.h>

#include <span>
#include <vector>

#include "base/registry.h"
#include "core/builtins/log_off.h"

namespace {

using Block = std::vector<BYTE>;

// Calls `query(buffer, size, &needed)` once for the size and once for the data. Empty after a failure, which is
// recorded under the name of its step.
template <class Query>
Block QueryBlock(BDS& bds, const std::string& sizingStep, const std::string& readingStep, Query query) {
  DWORD size = 0;
  if (query(nullptr, 0, &size) || GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
    ReportFailedCall(bds, sizingStep.c_str());
    return {};
  }
  Block block(size);
  if (query(block.data(), size, &size)) return block;
  ReportFailedCall(bds, readingStep.c_str());
  return {};
}

Block TokenInformation(BDS& bds, HANDLE token, TOKEN_INFORMATION_CLASS kind, const char* sizingStep,
                       const char* readingStep) {
  return QueryBlock(bds, sizingStep, readingStep, [&](void* buffer, DWORD size, DWORD* needed) {
    return GetTokenInformation(token, kind, buffer, size, needed);
  });
}

std::optional<std::wstring> UserSidText(BDS& bds, HANDLE token) {
  const Block user = TokenInformation(bds, token, TokenUser, "ObtainUserSid: GetTokenInformation (2)",
                                      "ObtainUserSid: GetTokenInformation (1)");
  if (user.empty()) return std::nullopt;
  UniqueLocal<wchar_t> text;
  if (ConvertSidToStringSidW(reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid, text.Receive())) {
    return text.Get();
  }
  ReportFailedCall(bds, "IsValidSid() : ConvertMySidToText()");
  return std::nullopt;
}

// Empty when the token has none.
Block ObtainLoginSid(BDS& bds, HANDLE token) {
  const Block block = TokenInformation(bds, token, TokenGroups, "ObtainLoginSid: GetTokenInformation (1)",
                                       "ObtainLoginSid: GetTokenInformation (2)");
  if (block.empty()) return {};
  const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(block.data());
  for (const SID_AND_ATTRIBUTES& group : std::span(&groups->Groups[0], groups->GroupCount)) {
    if ((group.Attributes & SE_GROUP_LOGON_ID) != SE_GROUP_LOGON_ID) continue;
    const auto* sid = static_cast<const BYTE*>(group.Sid);
    return Block(sid, sid + GetLengthSid(group.Sid));
  }
  return {};
}

std::optional<std::wstring> ProfileHivePath(BDS& bds, const std::wstring& sidText) {
  const std::wstring profile = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\" + sidText;
  UniqueKey key;
  if (const LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, profile.c_str(), 0, KEY_READ, key.Receive())) {
    ReportLastError(bds, status, "RegOpenKeyEx", Tell::ErrorInfoToo);
    return std::nullopt;
  }
  const auto value = ReadRegistryValue(key.Get(), L"ProfileImagePath");
  if (!value) {
    ReportFailedCall(bds, "RegQueryValueEx");
    return std::nullopt;
  }
  const std::wstring path = ExpandEnvironment(value->Text()).value_or(value->Text());
  // A path that cannot be examined counts as a directory too.
  return GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY ? path + L"\\ntuser.dat" : path;
}

struct Grant {
  DWORD inheritance;
  ACCESS_MASK rights;
  const char* step;
};

struct Securable {
  const char* name;  // what its failures are recorded under
  const char* copyingStep;
  std::span<const Grant> grants;
};

constexpr ACCESS_MASK kAllDesktopRights = STANDARD_RIGHTS_REQUIRED | 0x1FF;
constexpr Grant kStationGrants[] = {
    {CONTAINER_INHERIT_ACE | INHERIT_ONLY_ACE | OBJECT_INHERIT_ACE,
     GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL, "AddAce (2)"},
    {NO_PROPAGATE_INHERIT_ACE, STANDARD_RIGHTS_REQUIRED | WINSTA_ALL_ACCESS, "AddAce (3)"},
};
constexpr Grant kDesktopGrants[] = {{0, kAllDesktopRights, "AddAccessAllowedAce"}};
constexpr Securable kStation = {"AddTheAceWindowStation: ", "AddAce (1)", kStationGrants};
constexpr Securable kDesktop = {"AddTheAceDesktop: ", "AddAce", kDesktopGrants};

// Appends the grants to the object's access list.
bool ExtendDacl(BDS& bds, HANDLE object, const Securable& kind, PSID sid) {
  const std::string prefix = kind.name;
  const auto failed = [&](const char* step) { return ReportFailedCall(bds, (prefix + step).c_str()); };
  SECURITY_INFORMATION daclOnly = DACL_SECURITY_INFORMATION;
  Block present = QueryBlock(bds, prefix + "GetUserObjectSecurity (2)", prefix + "GetUserObjectSecurity (1)",
                             [&](void* buffer, DWORD size, DWORD* needed) {
                               return GetUserObjectSecurity(object, &daclOnly, buffer, size, needed);
                             });
  if (present.empty()) return false;

  BOOL hasDacl = FALSE, defaulted = FALSE;
  ACL* old = nullptr;
  if (!GetSecurityDescriptorDacl(present.data(), &hasDacl, &old, &defaulted))
    return failed("GetSecurityDescriptorDacl");
  ACL_SIZE_INFORMATION used{.AclBytesInUse = sizeof(ACL)};
  if (hasDacl && old && !GetAclInformation(old, &used, sizeof used, AclSizeInformation)) {
    return failed("GetAclInformation");
  }

  Block list(used.AclBytesInUse + kind.grants.size() * (offsetof(ACCESS_ALLOWED_ACE, SidStart) + GetLengthSid(sid)));
  auto* acl = reinterpret_cast<ACL*>(list.data());
  if (!InitializeAcl(acl, static_cast<DWORD>(list.size()), ACL_REVISION)) return failed("InitializeAcl");
  for (DWORD i = 0; i < used.AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(old, i, &ace)) return failed("GetAce");
    if (!AddAce(acl, ACL_REVISION, MAXDWORD, ace, static_cast<ACE_HEADER*>(ace)->AceSize)) {
      return failed(kind.copyingStep);
    }
  }
  for (const Grant& grant : kind.grants) {
    if (!AddAccessAllowedAceEx(acl, ACL_REVISION, grant.inheritance, grant.rights, sid)) return failed(grant.step);
  }

  SECURITY_DESCRIPTOR extended;
  if (!InitializeSecurityDescriptor(&extended, SECURITY_DESCRIPTOR_REVISION)) {
    return failed("InitializeSecurityDescriptor");
  }
  if (!SetSecurityDescriptorDacl(&extended, TRUE, acl, FALSE)) return failed("SetSecurityDescriptorDacl");
  return SetUserObjectSecurity(object, &daclOnly, &extended) || failed("SetUserObjectSecurity");
}

}  // namespace

bool LoadUserProfileHive(BDS& bds, HANDLE token) {
  const auto sidText = UserSidText(bds, token);
  const auto hive = sidText ? ProfileHivePath(bds, *sidText) : std::nullopt;
  if (!hive || !EnablePrivilege(bds, "SeRestorePrivilege")) return false;
  const LSTATUS status = RegLoadKeyW(HKEY_USERS, sidText->c_str(), hive->c_str());
  // The hive of a user who is logged on is loaded already.
  if (status == ERROR_SUCCESS || status == ERROR_SHARING_VIOLATION) return true;
  ReportLastError(bds, status, "RegLoadKeyW", Tell::ErrorInfoToo);
  return false;
}

bool GrantWinstaAccess(BDS& bds, HANDLE token) {
  constexpr ACCESS_MASK kChangeAccess = READ_CONTROL | WRITE_DAC;
  const HWINSTA previous = GetProcessWindowStation();
  if (!previous) return ReportFailedCall(bds, "GetProcessWindowStation");
  const Owned<HWINSTA, CloseWindowStation> station(OpenWindowStationW(L"winsta0", FALSE, kChangeAccess));
  if (!station) return ReportFailedCall(bds, "OpenWindowStation");
  if (!SetProcessWindowStation(station.Get())) return ReportFailedCall(bds, "SetProcessWindowStation");
  const Finally goBack([&] { SetProcessWindowStation(previous); });

  const Owned<HDESK, CloseDesktop> desktop(
      OpenDesktopW(L"default", 0, FALSE, kChangeAccess | DESKTOP_WRITEOBJECTS | DESKTOP_READOBJECTS));
  if (!desktop) return ReportFailedCall(bds, "OpenDesktop");
  Block sid = ObtainLoginSid(bds, token);
  return !sid.empty() && ExtendDacl(bds, station.Get(), kStation, sid.data()) &&
         ExtendDacl(bds, desktop.Get(), kDesktop, sid.data());
}
