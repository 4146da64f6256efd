// The system's colour and font dialogs, which remember the user's choices under a name that the script gives.
#include <windows.h>
// after windows.h
#include <commdlg.h>

#include "base/hex_text.h"
#include "base/item_list.h"
#include "core/diagnostics/boxes.h"
#include "core/diagnostics/modal.h"
#include "core/language/call.h"
#include "dialogs/choosers/chooser.h"

namespace {

// The registry key of one dialog. Without a name nothing is read or written, and failures are ignored.
class Memory {
 public:
  Memory(CText<char> name, const char* dialog)
      : path_(name.empty() ? "" : Format("Software\\Quorvane\\%s\\%s", name.c_str(), dialog)) {}

  // Takes only a value of exactly this type and size.
  template <class T>
  bool Read(const char* name, DWORD type, T& value) const {
    UniqueKey key;
    if (path_.empty() || RegOpenKeyExA(HKEY_CURRENT_USER, path_.c_str(), 0, KEY_QUERY_VALUE, key.Receive()))
      return false;
    T stored;
    DWORD storedType = REG_NONE;
    DWORD size = sizeof stored;
    if (RegQueryValueExA(key.Get(), name, nullptr, &storedType, reinterpret_cast<BYTE*>(&stored), &size)) return false;
    if (storedType != type || size != sizeof stored) return false;
    value = stored;
    return true;
  }

  template <class T>
  void Write(const char* name, DWORD type, const T& value) const {
    if (!path_.empty()) RegSetKeyValueA(HKEY_CURRENT_USER, path_.c_str(), name, type, &value, sizeof value);
  }

 private:
  std::string path_;
};

UINT_PTR CALLBACK GreyCloseHook(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) GreyCloseItem(dialog);
  return 0;
}

template <class Request>
bool Choose(const Call& call, BOOL(WINAPI* dialog)(Request*), Request& request, Message failure) {
  BDS& bds = call.bds;
  if (NoOneToAnswer(bds, KeywordIdentifier(call.Id()), std::string_view())) return Fail(bds, Message::Cancel);
  const InputUnblocked unblocked(bds);
  return dialog(&request) || Fail(bds, CommDlgExtendedError() ? failure : Message::Cancel);
}

std::string ColorText(COLORREF color) {
  return Format("#%02X%02X%02X", GetRValue(color), GetGValue(color), GetBValue(color));
}

std::optional<COLORREF> ParseColor(std::string_view text) {
  constexpr COLORREF kGrey = RGB(128, 128, 128);
  if (text.empty()) return kGrey;
  const auto parts = text.starts_with('#') ? HexToBytes(text.substr(1)) : std::nullopt;
  if (!parts || parts->size() != 3) return std::nullopt;
  return RGB(Byte((*parts)[0]), Byte((*parts)[1]), Byte((*parts)[2]));
}

void AskColor(Call& call) {
  enum ColorFormat { kHexadecimal, kDecimal };
  const auto start = ParseColor(call.Text<char>(1));
  const Memory memory(call.Text<char>(2), "AskColor");
  const int format = call.Int(3);
  if (!start) return call.Fail(Message::AskColorInvalidDefaultColor);
  if (format != kHexadecimal && format != kDecimal) return call.Fail(Message::AskColorInvalidFormat);

  std::array<COLORREF, 16> custom;
  custom.fill(RGB(255, 255, 255));
  memory.Read("CustomColors", REG_BINARY, custom);
  CHOOSECOLORA request{.lStructSize = sizeof request,
                       .hwndOwner = call.bds.host.window,
                       .rgbResult = *start,
                       .lpCustColors = custom.data(),
                       .Flags = CC_RGBINIT | CC_FULLOPEN | CC_ENABLEHOOK,
                       .lpfnHook = GreyCloseHook};
  if (!Choose(call, ChooseColorA, request, Message::AskColorFailed)) return;
  memory.Write("CustomColors", REG_BINARY, custom);
  const COLORREF color = request.rgbResult;
  call.Return(format == kDecimal ? Format("%d|%d|%d", GetRValue(color), GetGValue(color), GetBValue(color))
                                 : ColorText(color));
}

constexpr DWORD kFontTypes[] = {CF_SCREENFONTS, CF_PRINTERFONTS, CF_BOTH};
// By the bits of the script's flags, from the lowest.
constexpr DWORD kFontFlags[] = {
    CF_SCRIPTSONLY,  CF_NOOEMFONTS, CF_FIXEDPITCHONLY, CF_WYSIWYG | CF_BOTH | CF_SCALABLEONLY,
    CF_SCALABLEONLY, CF_TTONLY,     CF_NOVERTFONTS};

std::optional<DWORD> FontDialogFlags(BDS& bds, unsigned type, unsigned bits) {
  if (type >= std::size(kFontTypes)) return Fail(bds, Message::AskFontInvalidType);
  if (bits >> std::size(kFontFlags)) return Fail(bds, Message::AskFontInvalidFlags);
  DWORD flags = kFontTypes[type] | CF_ENABLEHOOK | CF_EFFECTS;
  for (size_t bit = 0; bit < std::size(kFontFlags); ++bit) {
    if (bits >> bit & 1) flags |= kFontFlags[bit];
  }
  return flags;
}

HDC OpenDefaultPrinter() {
  char entry[2 * MAX_PATH] = {};
  GetProfileStringA("windows", "device", ",,,", entry, sizeof entry);
  auto items = SplitItems<char>(entry, ",");
  items.resize(3);
  const std::string device(items[0]), driver(items[1]), port(items[2]);
  if (device.empty() || driver.empty() || port.empty()) return nullptr;
  return CreateDCA(driver.c_str(), device.c_str(), port.c_str(), nullptr);
}

std::string FontText(const LOGFONTA& font) {
  return Format("%ld|%ld|%ld|%ld|%ld|%d|%d|%d|%d|%d|%d|%d|%d|%.*s", font.lfHeight, font.lfWidth, font.lfEscapement,
                font.lfOrientation, font.lfWeight, font.lfItalic, font.lfUnderline, font.lfStrikeOut, font.lfCharSet,
                font.lfOutPrecision, font.lfClipPrecision, font.lfQuality, font.lfPitchAndFamily, LF_FACESIZE,
                font.lfFaceName);
}

void AskFont(Call& call) {
  const auto flags = FontDialogFlags(call.bds, call.Int(1), call.Int(2));
  if (!flags) return;
  const Owned<HDC, DeleteDC> printer(*flags & CF_PRINTERFONTS ? OpenDefaultPrinter() : nullptr);
  if (*flags & CF_PRINTERFONTS && !printer) return call.Fail(Message::AskFontNoDefaultPrinter);
  if (call.Int(4) != 0) return call.Fail(Message::AskFontInvalidFormat);

  LOGFONTA font{};
  CHOOSEFONTA request{.lStructSize = sizeof request,
                      .hwndOwner = call.bds.host.window,
                      .hDC = printer.Get(),
                      .lpLogFont = &font,
                      .Flags = *flags,
                      .lpfnHook = GreyCloseHook};
  const Memory memory(call.Text<char>(3), "AskFont");
  memory.Read("Color", REG_DWORD, request.rgbColors);
  if (memory.Read("LogFont", REG_BINARY, font)) request.Flags |= CF_INITTOLOGFONTSTRUCT;
  font.lfFaceName[LF_FACESIZE - 1] = '\0';
  if (!Choose(call, ChooseFontA, request, Message::AskFontFailed)) return;
  memory.Write("Color", REG_DWORD, request.rgbColors);
  memory.Write("LogFont", REG_BINARY, font);
  call.Return(Format("%s\t%d\t%s\t%d", FontText(font).c_str(), request.iPointSize, ColorText(request.rgbColors).c_str(),
                     request.nFontType));
}

const PostingBuiltinGroup kColorAndFontBuiltins = {{Keyword::AskColor, AskColor}, {Keyword::AskFont, AskFont}};

}  // namespace
