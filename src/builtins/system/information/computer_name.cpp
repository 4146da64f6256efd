#include "builtins/system/information/computer_name.h"

#include "builtins/system/int_control/int_control.h"

namespace {

constexpr DWORD kNameRoom = 2050;
// Scripts add this to a COMPUTER_NAME_FORMAT; 0 is the usual name.
constexpr int kFirstFormat = 100;

std::optional<COMPUTER_NAME_FORMAT> NameFormat(int format, COMPUTER_NAME_FORMAT lowest, COMPUTER_NAME_FORMAT highest) {
  if (format < kFirstFormat + lowest || format > kFirstFormat + highest) return std::nullopt;
  return static_cast<COMPUTER_NAME_FORMAT>(format - kFirstFormat);
}

std::optional<std::wstring> ComputerNameIn(COMPUTER_NAME_FORMAT format) {
  wchar_t name[kNameRoom];
  DWORD size = kNameRoom;
  return GetComputerNameExW(format, name, &size) ? std::optional<std::wstring>(name) : std::nullopt;
}

void ComputerNameGet(Call& call) {
  const auto format = NameFormat(call.Int(1), ComputerNameNetBIOS, ComputerNamePhysicalDnsFullyQualified);
  if (!format && call.Int(1) != 0) return call.Fail(Message::InvalidFormat);
  const auto name = format ? ComputerNameIn(*format) : ComputerName();
  name ? call.Return(*name) : call.Fail(Message::ComputerNameGetErrorGettingComputerName);
}

// What Windows refuses in a new name of the computer. Wine takes any name, and stores it, however long.
bool IsComputerName(COMPUTER_NAME_FORMAT format, std::wstring_view name) {
  constexpr size_t kLongestDnsLabel = 63;
  constexpr size_t kLongestDnsName = 255;
  const size_t longest = format == ComputerNamePhysicalNetBIOS       ? MAX_COMPUTERNAME_LENGTH
                         : format == ComputerNamePhysicalDnsHostname ? kLongestDnsLabel
                                                                     : kLongestDnsName;
  constexpr std::wstring_view kRefused = L"\"/\\[]:|<>+=;,?";
  return name.size() <= longest && !name.starts_with(' ') && !name.ends_with(' ') &&
         name.find_first_of(kRefused) == name.npos && std::ranges::none_of(name, [](wchar_t c) { return c < ' '; });
}

bool RenameComputer(BDS& bds, CText<wchar_t> name, int scriptFormat) {
  if (name.empty()) return false;
  const auto format = scriptFormat == 0
                          ? ComputerNamePhysicalDnsHostname
                          : NameFormat(scriptFormat, ComputerNamePhysicalNetBIOS, ComputerNamePhysicalDnsDomain);
  if (!format) return Fail(bds, Message::InvalidFormat);
  return (IsComputerName(*format, name) && SetComputerNameExW(*format, name.c_str())) ||
         Fail(bds, Message::ComputerNameSetErrorSettingComputerName);
}

void ComputerNameSet(Call& call) { call.Return(RenameComputer(call.bds, call.Text<wchar_t>(1), call.Int(2))); }

void RequestRename(IntControlCall& request) {
  request.Answer(RenameComputer(request.bds, Widen(request.Text(1)), 0));
  request.bds.ClearError();
}

const PostingBuiltinGroup kComputerNameBuiltins = {
    {Keyword::ComputerNameGet, ComputerNameGet},
    {Keyword::ComputerNameSet, ComputerNameSet},
};
const IntControlGroup kComputerNameRequests = {{76, RequestRename}};

}  // namespace

std::optional<std::wstring> ComputerName() {
  wchar_t name[kNameRoom];
  DWORD size = kNameRoom;
  return GetComputerNameW(name, &size) ? std::optional<std::wstring>(name) : std::nullopt;
}
