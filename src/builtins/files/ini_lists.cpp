// Listing the sections of an INI file, or the keys of one section.
#include "base/paths.h"
#include "core/language/call.h"

namespace {

constexpr const char* kNothingFound = "(NONE)";
constexpr size_t kFirstBlockSize = 32000;

// The names, each followed by a zero. No section asks for the sections; the empty file name means WIN.INI. The
// 16-bit profile functions take a section of any length, where the 8-bit ones fail above 32,766 characters.
std::string ReadNames(CText<char> section, CText<char> file) {
  if (!file.empty() && !FitsProfileFunctions(Widen(file))) return {};
  const std::wstring wideSection = Widen(section), wideFile = Widen(file);
  const wchar_t* sectionOrAll = section.empty() ? nullptr : wideSection.c_str();
  const std::wstring nothingFound = Widen(kNothingFound);
  for (std::wstring names(kFirstBlockSize, L'\0');; names.resize(2 * names.size())) {
    const DWORD size = static_cast<DWORD>(names.size());
    const DWORD length = file.empty()
                             ? GetProfileStringW(sectionOrAll, nullptr, nothingFound.c_str(), names.data(), size)
                             : GetPrivateProfileStringW(sectionOrAll, nullptr, nothingFound.c_str(), names.data(), size,
                                                        wideFile.c_str());
    // A list that was cut off is reported as two less than the size.
    if (length < size - 2) return Narrow(names.erase(length));
  }
}

void IniItemize(Call& call) {
  std::string names = ReadNames(call.Text<char>(1), call.Text<char>(2));
  if (names.empty() || names.front() == '\0') return call.Return(kNothingFound);
  // An empty name, such as that of a line "=value", ends the list.
  names.erase(std::min(names.find(std::string_view("\0\0", 2)), names.find_last_not_of('\0') + 1));
  std::ranges::replace(names, '\0', '\t');
  call.Return(names);
}

const BuiltinGroup kIniListBuiltins = {
    {Keyword::IniItemize, IniItemize},
    {Keyword::IniItemizePvt, IniItemize},
};

}  // namespace
