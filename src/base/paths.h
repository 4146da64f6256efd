// Path names. Both slashes separate; new separators are written as backslashes.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

constexpr bool IsSlash(wchar_t c) { return c == '\\' || c == '/'; }
constexpr bool HasDrive(std::wstring_view name) { return name.size() >= 2 && name[1] == ':'; }
constexpr bool IsUnc(std::wstring_view name) { return name.starts_with(L"\\\\"); }
constexpr bool HoldsWildcards(std::wstring_view name) { return name.find_first_of(L"*?") != name.npos; }

// Views into a name.
struct PathParts {
  std::wstring_view drive;      // "X:" or empty
  std::wstring_view directory;  // up to and including the last slash
  std::wstring_view root;
  std::wstring_view extension;  // after the last dot
  std::wstring_view folder;     // drive and directory
  std::wstring_view fileName;   // all that follows the folder
};
PathParts SplitPath(std::wstring_view name);

// Puts a backslash between the two unless the folder is empty or ends with a slash.
std::wstring JoinPath(std::wstring_view folder, std::wstring_view name);

std::wstring CurrentDirectory();
// Whether the directory's full name fits MAX_PATH with a backslash and a NUL after it, as the current directory of a
// process must.
bool FitsCurrentDirectory(const wchar_t* directory);
// SetCurrentDirectoryW, refusing with ERROR_FILENAME_EXCED_RANGE, as Windows does, a directory whose full name does not
// fit MAX_PATH with a backslash and a NUL after it: Wine stores any length in a buffer of that size, and writes over
// what follows it in memory. A name that the system knows as a file or a device is refused with ERROR_DIRECTORY.
bool SetCurrentDirectoryFitting(const wchar_t* directory);
std::wstring WindowsDirectory();
std::wstring SystemDirectory();
std::wstring ModuleFileName(HMODULE module);
// Empty when the variable is not set.
std::wstring EnvironmentValue(const wchar_t* name);

// The system turns the names and values of environment variables into counted texts of at most 32766 characters.
// Under Wine a longer name is read through a text left unset, and setting one, or a longer value, stores a garbled
// name or a value cut short or empty, and says it succeeded.
constexpr size_t kLongestVariableText = 32766;

// The letter in upper case, a colon and a backslash.
std::wstring DriveRoot(wchar_t letter);
bool DriveExists(wchar_t letter);

// The current directory of any drive, or "X:" when it is not known.
std::wstring GetDriveCurrentDir(wchar_t letter);

// Records the current directory as that of its drive, where Windows and child processes look for it.
void RememberDriveDirectory();

// The full path of a name, without "." and "..". A UNC name, or one that cannot be expanded, comes back as given.
std::wstring ExpandFullName(std::wstring_view name);
// The same for a name that a listing of its folder has just found, whose drive need not be asked for.
std::wstring ExpandFoundName(std::wstring_view name);

// The file that the system's profile functions open for the name: a bare name is in the Windows directory.
std::wstring ProfileFileName(std::wstring_view file);
// False for a file name that the system's profile functions cannot take: they open a bare name in the Windows
// directory, and a path of MAX_PATH characters or more fails on Windows and overruns a buffer under Wine. Such a name
// is treated as a file that does not exist.
bool FitsProfileFunctions(std::wstring_view file);

// The 8.3 form of a path, or the path itself when it has none.
std::wstring ShortPathName(const std::wstring& path);

// Looks where Windows looks for a program.
std::optional<std::wstring> SearchSystemPath(const std::wstring& name, const wchar_t* defaultExtension = nullptr);

// Finds a file or directory; a bare name is also looked for along PATH and the system's search path.
std::optional<std::wstring> LocateFile(std::wstring_view name);

// False for a name with wildcards.
bool DirectoryExists(const std::wstring& name);

// Creates a directory with all its missing parents; true when it exists afterwards. The name must not end
// with a slash or have two in a row.
bool MakeDirPath(const std::wstring& name);
