// Command lines, and what the registry knows about programs and file types.
#pragma once

#include <optional>
#include <string>

#include "base/text.h"

// The key under HKEY_LOCAL_MACHINE that describes the program with this file name.
std::wstring AppPathsKey(std::wstring_view fileName);

// The program in quotes, unless it begins with one, and the parameters.
std::wstring CommandLine(std::wstring_view program, std::wstring_view parameters);

struct AppPath {
  std::wstring program;
  std::wstring searchPath;  // what the program wants in front of PATH
};

// A program that is named with its directory stays as it is, and gets the search path only if it is the registered one.
std::optional<AppPath> AppPathsLookup(const std::wstring& program);

// The command line that opens a document; nothing when no program is known for its extension.
std::optional<std::wstring> DocumentCommand(std::wstring_view file, std::wstring_view parameters,
                                            CText<wchar_t> directory);

// False for a file or program name that the shell cannot look up: it joins the name to that of a registry key in a
// buffer of 1024 characters, which under Wine a longer name overruns. Such a name is treated as one that is not found.
bool FitsShellLookup(std::wstring_view file);

// False for a directory that the shell cannot make its current one for a launch: under Wine a name that does not fit
// MAX_PATH with a backslash after it is written over the memory after its buffer, and the process hangs or aborts.
bool FitsShellDirectory(const std::wstring& directory);

// Whether the answer of ShellExecute or FindExecutable is a success rather than an error number.
inline bool ShellSucceeded(HINSTANCE answer) { return reinterpret_cast<INT_PTR>(answer) > 32; }
