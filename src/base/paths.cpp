#include "base/paths.h"

#include <algorithm>

#include "base/owners.h"
#include "base/text.h"

namespace {

constexpr std::wstring_view kSlashes = L"\\/";

// The environment variable in which Windows keeps a drive's current directory.
std::wstring DriveVariable(wchar_t letter) { return {L'=', UpperCase(letter), L':'}; }

std::wstring ExpandOnShare(std::wstring_view name, const std::wstring& current) {
  const std::wstring folder = JoinPath(current, L"");
  const size_t serverEnd = folder.find('\\', 2);
  const size_t shareEnd = serverEnd == folder.npos ? folder.npos : folder.find('\\', serverEnd + 1);
  if (shareEnd == folder.npos) return std::wstring(name);
  return folder.substr(0, name.front() == '\\' ? shareEnd : folder.npos).append(name);
}

// Takes "." and ".." out of a path that begins with a slash; nothing when it would climb above the root.
std::optional<std::wstring> WithoutDots(std::wstring_view path) {
  std::wstring clean;
  while (!path.empty()) {
    const std::wstring_view step = path.substr(0, path.find_first_of(kSlashes, 1));
    path.remove_prefix(step.size());
    if (step.substr(1) == L"..") {
      if (clean.empty()) return std::nullopt;
      clean.erase(clean.find_last_of(kSlashes));
    } else if (step.substr(1) != L".") {
      clean += step;
    }
  }
  return clean.empty() ? L"\\" : clean;
}

bool Exists(const std::wstring& name) {
  if (GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  return GetLastError() == ERROR_ACCESS_DENIED || GetLastError() == ERROR_SHARING_VIOLATION;
}

std::optional<std::wstring> SearchForFile(const std::wstring& name) {
  if (Exists(name)) return ExpandFullName(name);

  const std::wstring path = EnvironmentValue(L"PATH");
  for (size_t start = 0, end = 0; start < path.size(); start = end + 1) {
    end = std::min(path.find(';', start), path.size());
    std::wstring candidate = JoinPath(path.substr(start, end - start), name);
    std::erase(candidate, L'"');
    if (GetFileAttributesW(candidate.c_str()) != INVALID_FILE_ATTRIBUTES) return ExpandFullName(candidate);
  }

  return SearchSystemPath(name);
}

}  // namespace

PathParts SplitPath(std::wstring_view name) {
  PathParts parts;
  parts.drive = name.substr(0, HasDrive(name) ? 2 : 0);
  parts.folder = name.substr(0, std::max(name.find_last_of(kSlashes) + 1, parts.drive.size()));
  parts.directory = parts.folder.substr(parts.drive.size());
  parts.fileName = name.substr(parts.folder.size());
  const size_t dot = parts.fileName.rfind('.');
  parts.root = parts.fileName.substr(0, dot);
  if (dot != name.npos) parts.extension = parts.fileName.substr(dot + 1);
  return parts;
}

std::wstring JoinPath(std::wstring_view folder, std::wstring_view name) {
  std::wstring path(folder);
  if (!path.empty() && !IsSlash(path.back())) path += '\\';
  return path.append(name);
}

std::wstring CurrentDirectory() {
  return QueryText<wchar_t>([](wchar_t* buffer, DWORD size) { return GetCurrentDirectoryW(size, buffer); });
}

bool FitsCurrentDirectory(const wchar_t* directory) {
  std::wstring full = QueryText<wchar_t>(
      [&](wchar_t* buffer, DWORD size) { return GetFullPathNameW(directory, size, buffer, nullptr); });
  if (!full.empty() && !IsSlash(full.back())) full += '\\';
  return full.size() < MAX_PATH;
}

bool SetCurrentDirectoryFitting(const wchar_t* directory) {
  if (!FitsCurrentDirectory(directory)) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  // Wine makes a device such as NUL the current directory, where no relative name leads anywhere after.
  const DWORD attributes = GetFileAttributesW(directory);
  if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    SetLastError(ERROR_DIRECTORY);
    return false;
  }
  return SetCurrentDirectoryW(directory);
}

std::wstring WindowsDirectory() { return QueryText<wchar_t>(GetWindowsDirectoryW); }

std::wstring SystemDirectory() { return QueryText<wchar_t>(GetSystemDirectoryW); }

std::wstring ModuleFileName(HMODULE module) {
  return QueryText<wchar_t>([&](wchar_t* buffer, DWORD size) { return GetModuleFileNameW(module, buffer, size); });
}

std::wstring EnvironmentValue(const wchar_t* name) {
  return QueryText<wchar_t>([&](wchar_t* buffer, DWORD size) { return GetEnvironmentVariableW(name, buffer, size); });
}

std::wstring DriveRoot(wchar_t letter) { return {UpperCase(letter), L':', L'\\'}; }

bool DriveExists(wchar_t letter) { return GetDriveTypeW(DriveRoot(letter).c_str()) > DRIVE_NO_ROOT_DIR; }

std::wstring GetDriveCurrentDir(wchar_t letter) {
  std::wstring directory = CurrentDirectory();
  if (HasDrive(directory) && UpperCase(directory[0]) == UpperCase(letter)) return directory;
  directory = EnvironmentValue(DriveVariable(letter).c_str());
  return directory.empty() ? std::wstring{letter, L':'} : directory;
}

void RememberDriveDirectory() {
  const std::wstring directory = CurrentDirectory();
  if (HasDrive(directory)) SetEnvironmentVariableW(DriveVariable(directory[0]).c_str(), directory.c_str());
}

std::wstring ProfileFileName(std::wstring_view file) {
  const bool bare = file.find_first_of(L"\\/:") == file.npos;
  return bare ? JoinPath(WindowsDirectory(), file) : ExpandFullName(file);
}

bool FitsProfileFunctions(std::wstring_view file) { return ProfileFileName(file).size() < MAX_PATH; }

namespace {

// As ExpandFullName, where `checkDrive` is false for a caller that looks the name up next: a name on a drive that does
// not exist is not found either way, and asking for the drive costs several calls of the system.
std::wstring ExpandName(std::wstring_view name, bool checkDrive) {
  std::wstring given(name);
  if (name.empty() || IsUnc(name)) return given;

  wchar_t letter = name[0];
  if (HasDrive(name)) {
    if (checkDrive && !DriveExists(letter)) return given;
    name.remove_prefix(2);
  } else {
    const std::wstring current = CurrentDirectory();
    if (IsUnc(current)) return ExpandOnShare(name, current);
    letter = current[0];
  }

  std::wstring path(name);
  if (name.empty() || !IsSlash(name.front())) {
    const std::wstring directory = GetDriveCurrentDir(letter);
    if (!HasDrive(directory) || (directory.size() == 2 && !name.empty())) return given;
    path = (name.empty() && directory.size() > 2 ? directory : JoinPath(directory, name)).substr(2);
  }
  const auto clean = IsSlash(path.front()) ? WithoutDots(path) : std::nullopt;
  return clean ? std::wstring{letter, L':'} + *clean : given;
}

}  // namespace

std::wstring ExpandFullName(std::wstring_view name) { return ExpandName(name, true); }

std::wstring ExpandFoundName(std::wstring_view name) { return ExpandName(name, false); }

std::optional<std::wstring> SearchSystemPath(const std::wstring& name, const wchar_t* defaultExtension) {
  std::wstring found = QueryText<wchar_t>([&](wchar_t* buffer, DWORD size) {
    return SearchPathW(nullptr, name.c_str(), defaultExtension, size, buffer, nullptr);
  });
  if (found.empty()) return std::nullopt;
  return found;
}

std::optional<std::wstring> LocateFile(std::wstring_view name) {
  if (Trim(name).empty() || HoldsWildcards(SplitPath(name).fileName)) return std::nullopt;
  if (SplitPath(name).folder.empty()) {
    if (auto found = SearchForFile(std::wstring(name))) return found;
  }
  std::wstring full = ExpandName(name, false);
  if (!Exists(full)) return std::nullopt;
  return full;
}

bool DirectoryExists(const std::wstring& name) {
  if (HoldsWildcards(name) || name.ends_with(L"\\\\")) return false;
  const std::wstring full = ExpandFullName(name);
  if (HasDrive(full) && full.substr(2) == L"\\") return DriveExists(full[0]);
  // What climbs above the root stays as it was given, and the system would take it for the root itself.
  if (full == L".." || full == L"..\\" || full == L"../") return CurrentDirectory().size() > 3;

  const DWORD attributes = GetFileAttributesW(full.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) return attributes & FILE_ATTRIBUTE_DIRECTORY;
  // Some servers tell nothing about a share itself, but list what is in it.
  WIN32_FIND_DATAW entry;
  return IsUnc(name) && UniqueFind(FindFirstFileW(JoinPath(full, L"*.*").c_str(), &entry));
}

bool MakeDirPath(const std::wstring& name) {
  const auto bothSlashes = [](wchar_t a, wchar_t b) { return IsSlash(a) && IsSlash(b); };
  if (name.empty() || IsSlash(name.back())) return false;
  if (std::adjacent_find(name.begin() + IsUnc(name), name.end(), bothSlashes) != name.end()) return false;

  if (DirectoryExists(name)) return true;
  for (size_t end = 0; (end = name.find_first_of(kSlashes, end + 1)) != name.npos;) {
    CreateDirectoryW(name.substr(0, end).c_str(), nullptr);
  }
  // Wine says that it made a directory named as a device, such as NUL, and makes none.
  CreateDirectoryW(name.c_str(), nullptr);
  return DirectoryExists(name);
}

std::wstring ShortPathName(const std::wstring& path) {
  const std::wstring shortName =
      QueryText<wchar_t>([&](wchar_t* buffer, DWORD size) { return GetShortPathNameW(path.c_str(), buffer, size); });
  return shortName.empty() ? path : shortName;
}
