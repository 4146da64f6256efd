// WinParmGet and WinParmSet: the twenty oldest settings of the user interface, by request number.
#include "base/item_list.h"
#include "base/number_text.h"
#include "builtins/system/information/parameter_records.h"
#include "core/language/call.h"

namespace {

constexpr size_t kMaxNumberLength = 18;

enum class Kind { Switch, Number, Mouse, Text };

struct IniEntry {
  const char *file, *section, *key, *fallback;
};

struct Parameter {
  Kind kind;
  UINT setAction;
  UINT getAction = 0;
  IniEntry entry = {};  // where the value is read when there is no action for that
};

constexpr Parameter kParameters[] = {
    {Kind::Switch, SPI_SETBEEP, SPI_GETBEEP},
    {Kind::Mouse, SPI_SETMOUSE, SPI_GETMOUSE},
    {Kind::Number, SPI_SETBORDER, SPI_GETBORDER},
    {Kind::Number, SPI_SETKEYBOARDSPEED, SPI_GETKEYBOARDSPEED},
    {Kind::Text, SPI_LANGDRIVER, 0, {"system.ini", "boot", "language.dll", ""}},
    {Kind::Number, SPI_ICONHORIZONTALSPACING, SPI_ICONHORIZONTALSPACING},
    {Kind::Number, SPI_SETSCREENSAVETIMEOUT, SPI_GETSCREENSAVETIMEOUT},
    {Kind::Switch, SPI_SETSCREENSAVEACTIVE, SPI_GETSCREENSAVEACTIVE},
    {Kind::Number, SPI_SETGRIDGRANULARITY, SPI_GETGRIDGRANULARITY},
    {Kind::Text, SPI_SETDESKWALLPAPER, 0, {"win.ini", "DESKTOP", "WALLPAPER", "(NONE)"}},
    {Kind::Text, SPI_SETDESKPATTERN, 0, {"win.ini", "DESKTOP", "Pattern", ""}},
    {Kind::Number, SPI_SETKEYBOARDDELAY, SPI_GETKEYBOARDDELAY},
    {Kind::Number, SPI_ICONVERTICALSPACING, SPI_ICONVERTICALSPACING},
    {Kind::Switch, SPI_SETICONTITLEWRAP, SPI_GETICONTITLEWRAP},
    {Kind::Switch, SPI_SETMENUDROPALIGNMENT, SPI_GETMENUDROPALIGNMENT},
    {Kind::Number, SPI_SETDOUBLECLKWIDTH, 0, {"win.ini", "WINDOWS", "DoubleClickWidth", "4"}},
    {Kind::Number, SPI_SETDOUBLECLKHEIGHT, 0, {"win.ini", "WINDOWS", "DoubleClickHeight", "4"}},
    {Kind::Number, SPI_SETDOUBLECLICKTIME, 0, {"win.ini", "WINDOWS", "DoubleClickSpeed", "452"}},
    {Kind::Number, SPI_SETMOUSEBUTTONSWAP},
    {Kind::Switch, SPI_SETFASTTASKSWITCH, SPI_GETFASTTASKSWITCH},
};

std::optional<std::string> Read(const Parameter& parameter) {
  if (parameter.setAction == SPI_SETMOUSEBUTTONSWAP) return GetSystemMetrics(SM_SWAPBUTTON) ? "1" : "0";
  if (const IniEntry& entry = parameter.entry; entry.file) {
    char text[2050];
    GetPrivateProfileStringA(entry.section, entry.key, entry.fallback, text, sizeof text, entry.file);
    return text;
  }
  int numbers[3] = {};
  if (!SystemParametersInfoA(parameter.getAction, 0, numbers, 0)) return std::nullopt;
  if (parameter.kind == Kind::Mouse) return Format("%d %d %d", numbers[0], numbers[1], numbers[2]);
  return IntToText(parameter.kind == Kind::Switch ? numbers[0] != 0 : numbers[0]);
}

int NumberIn(std::string_view value) { return TextToInt(value.substr(0, kMaxNumberLength)); }

bool IsOn(std::string_view value) {
  const std::string_view first = value.substr(value.starts_with('@'), 1);
  return first.find_first_of("1TYty") == 0 || NumberIn(value) > 0;
}

std::array<int, 3> MouseNumbers(std::string_view value) {
  std::array<int, 3> numbers{};
  size_t count = 0;
  for (const std::string_view word : SplitItems(value, " ")) {
    if (!word.empty() && count < numbers.size()) numbers[count++] = TextToInt(word);
  }
  return numbers;
}

bool Write(const Parameter& parameter, std::string value, UINT update) {
  const auto set = [&](UINT number, void* pointer) {
    return SystemParametersInfoA(parameter.setAction, number, pointer, update) != FALSE;
  };
  if (parameter.setAction == SPI_SETDESKWALLPAPER) return SetWallpaper(value, update);
  if (parameter.kind == Kind::Text) return set(0, value.data());
  if (parameter.kind == Kind::Mouse) return set(0, MouseNumbers(value).data());
  return set(parameter.kind == Kind::Switch ? IsOn(value) : NumberIn(value), nullptr);
}

// Both answer the value from before the call.
void WinParmGetSet(Call& call) {
  const int request = call.Int(1);
  if (request < 1 || request > std::ssize(kParameters)) return call.Fail(Message::WinParmGetInvalidRequestNumber);
  const Parameter& parameter = kParameters[request - 1];
  const auto previous = Read(parameter);
  if (!previous) return call.Fail(Message::NotInThisWindowsVersion);
  call.Return(*previous);
  if (call.Id() == Keyword::WinParmGet) return;
  std::string value(call.Text<char>(2));
  if (value.empty() && parameter.setAction == SPI_SETDESKPATTERN) value = *previous;
  if (!Write(parameter, value, static_cast<uint16_t>(call.Int(3)))) call.Fail(Message::NotInThisWindowsVersion);
}

const PostingBuiltinGroup kNumberedParameterBuiltins = {
    {Keyword::WinParmGet, WinParmGetSet},
    {Keyword::WinParmSet, WinParmGetSet},
};

}  // namespace
