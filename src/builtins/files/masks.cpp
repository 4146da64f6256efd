#include "builtins/files/masks.h"

#include "base/owners.h"
#include "base/paths.h"
#include "base/wildcards.h"

namespace {

enum MaskCheckMode { kOwnMatcher, kNoCheck, kShellMatcher };

// Nothing when the shell's matcher is not available.
std::optional<bool> ShellMatches(const std::wstring& name, const std::wstring& mask) {
  const UniqueModule library(LoadLibraryExW(L"SHLWAPI.DLL", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
  const auto match = FindExport<BOOL WINAPI(LPCWSTR, LPCWSTR)>(library.Get(), "PathMatchSpecW");
  if (!match) return std::nullopt;
  return match(name.c_str(), mask.c_str()) != FALSE;
}

bool PartMatches(std::wstring_view part, std::wstring_view mask) { return WildMatchLen(part, mask) == part.size(); }

// A target's own relative directory stays relative to its drive.
std::wstring TargetFolder(const PathParts& target) {
  if (IsUnc(target.directory)) return std::wstring(target.directory);
  const std::wstring current = CurrentDirectory();
  if (target.drive.empty() && !HasDrive(current)) {
    return target.directory.empty() ? JoinPath(current, L"") : ExpandFullName(target.directory);
  }
  std::wstring drive = target.drive.empty() ? current.substr(0, 2) : std::wstring(target.drive);
  if (!target.directory.empty()) return drive.append(target.directory);
  return JoinPath(drive + GetDriveCurrentDir(drive[0]).substr(2), L"");
}

// Lays a mask over a root or an extension: a literal character takes the place of the source's.
std::wstring MapPart(std::wstring_view source, std::wstring_view mask) {
  std::wstring mapped;
  for (const wchar_t c : mask) {
    const std::wstring_view covered = c == '*' ? source : source.substr(0, 1);
    source.remove_prefix(covered.size());
    mapped += c == '*' || c == '?' ? covered : std::wstring_view(&c, 1);
  }
  return mapped;
}

}  // namespace

bool MaskMatchesAll(std::wstring_view mask) {
  const std::wstring_view name = SplitPath(mask).fileName;
  return name == L"*" || name == L"*.*";
}

bool MatchFileMask(const BDS& bds, const std::wstring& name, std::wstring_view mask) {
  if (bds.settings.fileMaskMode == kNoCheck || MaskMatchesAll(mask)) return true;
  const PathParts wanted = SplitPath(mask);
  if (bds.settings.fileMaskMode == kShellMatcher) {
    if (const auto matches = ShellMatches(name, std::wstring(wanted.fileName))) return *matches;
  }
  if (!HoldsWildcards(mask)) return true;
  const PathParts found = SplitPath(name);
  return PartMatches(found.root, wanted.root) && PartMatches(found.extension, wanted.extension);
}

std::wstring CopyFileSpec(std::wstring_view target) {
  std::wstring mask(target);
  if (HoldsWildcards(mask)) return mask;
  if (mask.ends_with(':') || mask.ends_with('\\')) return mask + L"*.*";
  return DirectoryExists(mask) ? mask + L"\\*.*" : mask;
}

std::wstring MapFileName(std::wstring_view source, std::wstring_view target) {
  const std::wstring mask = CopyFileSpec(target);
  const PathParts from = SplitPath(source);
  const PathParts to = SplitPath(mask);
  const std::wstring extension = MapPart(from.extension, to.extension);
  return TargetFolder(to) + MapPart(from.root, to.root) + (extension.empty() ? L"" : L".") + extension;
}
