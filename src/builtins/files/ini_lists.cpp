// Listing the sections of an INI file, or the keys of one section.
#include "base/paths.h"
#include "core/language/call.h"

namespace {

constexpr const char* kNothingFound = "(NONE)";
constexpr size_t kFirstBlockSize = 32000;

// The names, each followed by a zero. The empty file name means WIN.INI.
std::string ReadNames(const char* section, CText<char> file) {
  if (!file.empty() && !FitsProfileFunctions(Widen(file))) return {};
  for (std::string names(kFirstBlockSize, '\0');; names.resize(2 * names.size())) {
    const DWORD size = static_cast<DWORD>(names.size());
    const DWORD length =
        file.empty() ? GetProfileStringA(section, nullptr, kNothingFound, names.data(), size)
                     : GetPrivateProfileStringA(section, nullptr, kNothingFound, names.data(), size, file.c_str());
    // A list that was cut off is reported as two less than the size.
    if (length < size - 2) return names.erase(length);
  }
}

void IniItemize(Call& call) {
  const auto section = call.Text<char>(1);
  std::string names = ReadNames(section.empty() ? nullptr : section.c_str(), call.Text<char>(2));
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
