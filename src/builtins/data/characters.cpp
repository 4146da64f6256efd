// The script code page, texts as hexadecimal digits, and character classes.
#include <vector>

#include "base/hex_text.h"
#include "base/number_text.h"
#include "base/utf16_bytes.h"
#include "core/diagnostics/error_info.h"
#include "core/language/call.h"
#include "core/values/conversion.h"

namespace {

void ChrGetCodePage(Call& call) {
  enum Request { kScript, kSystem, kUser };
  const int request = call.Int(1);
  if (request == kScript) return call.Return(call.bds.settings.codePage);
  if (request != kSystem && request != kUser) return call.Fail(Message::InvalidRequestNumber);
  const LCID locale = request == kSystem ? LOCALE_SYSTEM_DEFAULT : LOCALE_USER_DEFAULT;
  char text[16];
  if (!GetLocaleInfoA(locale, LOCALE_IDEFAULTANSICODEPAGE, text, sizeof text)) {
    return call.Fail(Message::CodePageUnavailable);
  }
  call.Return(TextToInt(text));
}

void ChrSetCodePage(Call& call) { call.Return(std::exchange(call.bds.settings.codePage, call.Int(1))); }

void ChrHexToString(Call& call) {
  const auto bytes = HexToBytes(call.Text<char>(1));
  bytes ? call.Return(*bytes) : call.Fail(Message::InvalidHexString);
}

void ChrHexToUnicode(Call& call) {
  const auto bytes = HexToBytes(call.Text<char>(1));
  if (!bytes || bytes->size() % sizeof(wchar_t) != 0) return call.Fail(Message::InvalidHexString);
  call.Return(BytesToUtf16(*bytes, call.Int(2) != 0));
}

void ChrStringToHex(Call& call) { call.Return(BytesToHex(call.Text<char>(1))); }

void ChrUnicodeToHex(Call& call) { call.Return(BytesToHex(Utf16ToBytes(call.Text<wchar_t>(1), call.Int(2) != 0))); }

void ChrStringToUnicode(Call& call) { call.Return(call.Text<wchar_t>(1)); }

void ChrUnicodeToString(Call& call) { call.Return(Narrow(call.bds, call.Text<wchar_t>(1))); }

std::wstring ClassNames(int bits) {
  static constexpr std::wstring_view kNames[] = {L"Upper", L"Lower", L"Digit", L"Space", L"Punct",
                                                 L"Cntrl", L"Blank", L"HexDg", L"Alpha", L"Undef"};
  bits ^= C1_DEFINED;  // named when it is clear
  std::wstring names;
  for (size_t bit = 0; bit < std::size(kNames); ++bit) {
    if (bits >> bit & 1) names.append(names.empty() ? L"" : L" ").append(kNames[bit]);
  }
  return names;
}

void StrTypeInfo(Call& call) {
  enum Request { kNameBits = -1, kBitsOfAll, kBitsOfAny };
  const auto text = call.Text<wchar_t>(1);
  const int request = call.Int(2);
  if (request == kNameBits) {
    return IsIntegerText(text) ? call.Return(ClassNames(TextToInt(Trim(text)))) : call.Fail(Message::InvalidValue);
  }
  if (request != kBitsOfAll && request != kBitsOfAny) return call.Fail(Message::InvalidFlag);

  std::vector<WORD> classes(std::max<size_t>(text.size(), 1));
  if (!text.empty() && !GetStringTypeW(CT_CTYPE1, text.data(), static_cast<int>(text.size()), classes.data())) {
    ReportLastError(call.bds, GetLastError(), "GetStringTypeW");
    return call.Fail(Message::FunctionFailed);
  }
  int bits = classes[0];
  for (const WORD next : classes) bits = request == kBitsOfAll ? bits & next : bits | next;
  call.Return(Widen(IntToText(bits)));
}

const BuiltinGroup kCharacterBuiltins = {
    {Keyword::ChrGetCodePage, ChrGetCodePage},   {Keyword::ChrHexToString, ChrHexToString},
    {Keyword::ChrHexToUnicode, ChrHexToUnicode}, {Keyword::ChrSetCodePage, ChrSetCodePage},
    {Keyword::ChrStringToHex, ChrStringToHex},   {Keyword::ChrStringToUnicode, ChrStringToUnicode},
    {Keyword::ChrUnicodeToHex, ChrUnicodeToHex}, {Keyword::ChrUnicodeToString, ChrUnicodeToString},
    {Keyword::StrTypeInfo, StrTypeInfo},
};

}  // namespace
