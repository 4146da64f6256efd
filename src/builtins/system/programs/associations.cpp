/*
 * Builds the command lines that start programs and open documents from what the registry says
 * about them. DocumentCommand finds the open command for a file's extension, fills the file and
 * the parameters into its template, and turns to FindExecutableW when the registry has no such
 * command. AppPathsLookup reads a program's registered path and search path from its App Paths
 * key. The remaining checks measure names before they are handed to the shell. Nothing is kept
 * between calls.
 */
#include "builtins/system/programs/associations.h"

#include <windows.h>

#include <shellapi.h>

#include <vector>

#include "base/paths.h"
#include "base/registry.h"

namespace {

constexpr size_t kMaxAppSearchPath = 199;
constexpr size_t kMaxTemplateWords = 8;

// For text that is all blanks the search gives npos, which is brought down to the size, so the
// result is empty and substr does not throw.
std::wstring_view SkipSpaces(std::wstring_view text) {
  return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

// The length of the first word, which ends at a blank outside quotes.
size_t WordLength(std::wstring_view text) {
  // For `"C:\a b" x` the length is 8, quotes included. A quote that is never closed makes the word
  // run to the end of the text.
  size_t length = 0;
  for (bool quoted = false; length < text.size() && (quoted || text[length] != ' '); ++length) {
    quoted ^= text[length] == '"';
  }
  return length;
}

std::wstring_view Unquoted(std::wstring_view text) {
  return text.size() >= 2 && text.front() == '"' && text.back() == '"' ? text.substr(1, text.size() - 2) : text;
}

// Empty for a value that is missing or too long.
std::wstring AppPathsText(HKEY key, const wchar_t* name, size_t maxLength) {
  const auto value = ReadRegistryValue(key, name);
  // The limit is applied to the text as stored, before its variables are expanded.
  return value && value->Text().size() <= maxLength ? value->ExpandedText().value_or(L"") : L"";
}

// Both sides are turned into short path names, so that a long and a short spelling of one file
// compare equal. A name that is not found on the search path is compared as it is.
bool SameProgram(const std::wstring& name, std::wstring_view path) {
  return EqualsNoCase(ShortPathName(SearchSystemPath(name, L".EXE").value_or(name)),
                      ShortPathName(std::wstring(Unquoted(path))));
}

std::optional<RegistryValue> OpenCommandOf(const std::wstring& className) {
  auto command = ReadRegistryValue(HKEY_CLASSES_ROOT, className + L"\\shell\\open\\command", L"");
  return command && !command->Text().empty() ? command : std::nullopt;
}

// The extension's default value names a class, whose open command comes first: .txt with the value
// txtfile leads to txtfile\shell\open\command. If there is no class, or it has no command, the
// extension's own key is tried.
std::optional<RegistryValue> AssocOpenCommand(const std::wstring& dottedExtension) {
  if (const auto type = ReadRegistryValue(HKEY_CLASSES_ROOT, dottedExtension, L""); type && !type->Text().empty()) {
    if (auto command = OpenCommandOf(type->Text())) return command;
  }
  return OpenCommandOf(dottedExtension);
}

// %1 is the file, %2 to %9 are the words of the parameters, and %* is what follows the highest of them used so far.
std::wstring ExpandCommandTemplate(std::wstring_view pattern, std::wstring_view file, std::wstring_view parameters) {
  // The parameters from each word on.
  std::vector<std::wstring_view> tails = {SkipSpaces(parameters)};
  while (tails.size() <= kMaxTemplateWords) tails.push_back(SkipSpaces(tails.back().substr(WordLength(tails.back()))));

  // There are nine tails, so the highest index needed, 8 for %* after %9, exists. Words beyond the
  // last parameter are empty views.
  std::wstring filled;
  int highest = 0;
  bool restUsed = false;
  for (size_t at = 0; at < pattern.size(); ++at) {
    const wchar_t code = pattern[at] == '%' && at + 1 < pattern.size() ? pattern[at + 1] : L'\0';
    if (code >= '1' && code <= '9') {
      const int number = code - '0';
      filled += number == 1 ? file : tails[number - 2].substr(0, WordLength(tails[number - 2]));
      highest = std::max(highest, number);
    } else if (code == '*') {
      // For the parameters `a b c`, the pattern `%1 %2 %*` gives `a` for %2 and `b c` for %*. A %*
      // before any numbered code, or a second one, adds nothing.
      if (highest > 0 && !std::exchange(restUsed, true)) filled += tails[highest - 1];
    } else if (code == '%') {
      // The pair is taken whole, so that its second sign cannot begin a code: `%%1` stays `%%1`.
      filled += L"%%";
    } else {
      filled += pattern[at];
      // Skips the extra step below, which passes over the second character of a code.
      continue;
    }
    ++at;
  }
  return filled;
}

std::wstring FillOpenCommand(const RegistryValue& command, std::wstring_view file, std::wstring_view parameters) {
  // Cut before variables are filled in: their blanks belong to the path.
  const std::wstring text(SkipSpaces(command.Text()));
  std::wstring program = text.substr(0, WordLength(text));
  std::wstring pattern(SkipSpaces(std::wstring_view(text).substr(program.size())));
  if (command.type == REG_EXPAND_SZ) {
    program = ExpandEnvironment(program).value_or(program);
    pattern = ExpandEnvironment(pattern).value_or(pattern);
    // Expansion can bring blanks into a path without quotes, such as C:\Program Files\x.exe, which
    // would then end at the first blank.
    if (WordLength(program) < program.size()) program = CommandLine(program, {});
  }
  // A pattern without %1 is replaced as a whole by the quoted file, and the parameters are not
  // used.
  const bool namesFile = pattern.find(L"%1") != pattern.npos;
  return program + L' ' + (namesFile ? ExpandCommandTemplate(pattern, file, parameters) : CommandLine(file, {}));
}

}  // namespace

std::wstring AppPathsKey(std::wstring_view fileName) {
  return L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + ToUpper(fileName);
}

std::wstring CommandLine(std::wstring_view program, std::wstring_view parameters) {
  std::wstring line = program.starts_with('"') ? std::wstring(program) : L'"' + std::wstring(program) + L'"';
  if (!parameters.empty()) (line += ' ') += parameters;
  return line;
}

std::optional<AppPath> AppPathsLookup(const std::wstring& program) {
  const PathParts parts = SplitPath(program);
  if (parts.root.empty()) return std::nullopt;
  UniqueKey key;
  const auto open = [&](const std::wstring& name) {
    return RegOpenKeyExW(HKEY_LOCAL_MACHINE, name.c_str(), 0, KEY_QUERY_VALUE, key.Receive()) == ERROR_SUCCESS;
  };
  // The name is tried as given, and then with .EXE if it has no extension. Both attempts open into
  // the same `key`.
  if (!open(AppPathsKey(parts.fileName)) && !(parts.extension.empty() && open(AppPathsKey(parts.root) + L".EXE"))) {
    return std::nullopt;
  }
  AppPath entry{AppPathsText(key.Get(), L"", MAX_PATH), AppPathsText(key.Get(), L"Path", kMaxAppSearchPath)};
  // A key without a usable program path counts as no entry, even if it has a search path.
  if (entry.program.empty()) return std::nullopt;
  if (parts.folder.empty()) return entry;
  return AppPath{program, SameProgram(program, entry.program) ? entry.searchPath : L""};
}

bool FitsShellLookup(std::wstring_view file) {
  constexpr size_t kKeyBuffer = 1024;
  // The key's prefix has 52 characters, so a name of up to 971 fits: 52 + 971 is 1023, which
  // leaves one place for the terminator.
  return AppPathsKey({}).size() + file.size() < kKeyBuffer;
}

bool FitsShellDirectory(const std::wstring& directory) {
  return directory.empty() || FitsCurrentDirectory(directory.c_str());
}

std::optional<std::wstring> DocumentCommand(std::wstring_view file, std::wstring_view parameters,
                                            CText<wchar_t> directory) {
  // The quotes go first, since a closing one would otherwise end up in the extension.
  const std::wstring name(Unquoted(file));
  const std::wstring extension(SplitPath(name).extension);
  if (extension.empty()) return std::nullopt;
  if (const auto command = AssocOpenCommand(L'.' + extension)) return FillOpenCommand(*command, name, parameters);
  wchar_t program[MAX_PATH] = {};
  // FindExecutableW is asked only after the registry gave no command. An empty answer counts as a
  // failure even when the call succeeds.
  if (!ShellSucceeded(FindExecutableW(name.c_str(), NullIfEmpty(directory), program)) || !*program) return std::nullopt;
  // The inner call quotes the file and adds the parameters; the outer one puts the quoted program
  // in front.
  return CommandLine(program, CommandLine(name, parameters));
}
