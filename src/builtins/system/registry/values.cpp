// Reading, writing and deleting registry values. Scripts see every type as text.
#include <cstring>

#include "base/hex_text.h"
#include "base/number_text.h"
#include "base/registry.h"
#include "builtins/system/registry/key_paths.h"

namespace {

// In the last argument of the DWORD built-ins, beside the view.
constexpr int kHexadecimal = 1;

// How the script wants a value read or written.
struct Form {
  DWORD type;
  int flags;
  std::wstring_view delimiter = {};

  int View() const { return type == REG_DWORD ? flags & ~kHexadecimal : flags; }
};

// RegQueryStr's type: a text of either kind, with its environment variables filled in.
constexpr DWORD kAnyText = MAXDWORD;

bool IsScriptType(int type) {
  return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_BINARY || type == REG_DWORD || type == REG_MULTI_SZ ||
         type == REG_QWORD;
}

// ---- Reading ----

std::wstring ByteList(std::string_view bytes) {
  const std::string hex = BytesToHex(bytes);
  std::wstring list;
  for (size_t at = 0; at < hex.size(); ++at) {
    if (at > 0 && at % 2 == 0) list += ' ';
    list += hex[at];
  }
  return list;
}

std::wstring NumberText(const RegistryValue& value, int flags) {
  uint32_t number = 0;
  std::memcpy(&number, value.bytes.data(), std::min(value.bytes.size(), sizeof number));
  if (value.type == REG_DWORD_BIG_ENDIAN) number = __builtin_bswap32(number);
  return Widen(IntToText(number, flags & kHexadecimal ? 16 : 10));
}

std::wstring JoinedStrings(const RegistryValue& value, wchar_t delimiter) {
  std::wstring text = value.Units();
  // The terminators of the list and of its last string.
  for (int i = 0; i < 2 && text.ends_with(L'\0'); ++i) text.pop_back();
  std::ranges::replace(text, L'\0', delimiter);
  return text;
}

Message WhyNotPlainText(DWORD type) {
  switch (type) {
    case REG_EXPAND_SZ:
      return Message::RegQueryValueValueRegExpandSz;
    case REG_BINARY:
      return Message::RegQueryValueValueBinary;
    case REG_MULTI_SZ:
      return Message::RegQueryValueValueRegMultiSz;
    case REG_QWORD:
      return Message::RegQueryValueValueQword;
    default:
      return Message::RegQueryValueValueCannotConvertedString;
  }
}

std::optional<std::wstring> ValueText(BDS& bds, const RegistryValue& value, const Form& form) {
  const bool isNumber = value.type == REG_DWORD || value.type == REG_DWORD_BIG_ENDIAN;
  const bool isWanted = value.type == form.type;
  switch (form.type) {
    case REG_SZ:
      if (!isWanted && !isNumber) return Fail(bds, WhyNotPlainText(value.type));
      return isNumber ? NumberText(value, form.flags) : value.Text();
    case REG_EXPAND_SZ:
      if (!isWanted) return Fail(bds, Message::RegQueryExpSzValueNotRegExpandSz);
      return value.Text();
    case REG_BINARY:
      if (!isWanted) return Fail(bds, Message::RegQueryBinValueNotBinary);
      return ByteList(value.bytes);
    case REG_QWORD:
      if (!isWanted) return Fail(bds, Message::RegQueryQwordValueNotQword);
      return ByteList(value.bytes);
    case REG_DWORD:
      if (!isNumber) return Fail(bds, Message::RegQueryDwordValueNotDword);
      return NumberText(value, form.flags);
    case REG_MULTI_SZ:
      if (form.delimiter.size() != 1) return Fail(bds, Message::RegQueryMulSzInvalidDelimiter);
      if (!isWanted) return Fail(bds, Message::RegQueryMulSzValueNotRegMultiSz);
      return JoinedStrings(value, form.delimiter[0]);
    default:
      if (value.type != REG_SZ && value.type != REG_EXPAND_SZ) return Fail(bds, Message::RegQueryStrValueNotRegSzReg);
      if (auto text = value.ExpandedText()) return text;
      return Fail(bds, Message::RegQueryValueFailed);
  }
}

// Opens the key of the item in argument 2, and calls `use(key, valueName)`.
template <class Use>
void WithItem(const Call& call, int view, REGSAM access, Message cannotOpen, Use use) {
  const auto item = SplitKeyValueName(call.bds, call.Text<wchar_t>(2));
  if (!item) return;
  if (const WorkingKey key(call, item->subkey, view, access, cannotOpen); key) use(key.Get(), item->name.c_str());
}

void QueryAs(Call& call, const Form& form) {
  WithItem(call, form.View(), KEY_QUERY_VALUE, Message::RegCannotCreateSubkey, [&](HKEY key, const wchar_t* name) {
    const auto value = ReadRegistryValue(key, name);
    if (!value) return call.Fail(Message::RegQueryValueFailed);
    if (const auto text = ValueText(call.bds, *value, form)) call.Return(value->bytes.empty() ? L"" : *text);
  });
}

template <DWORD Type>
void Query(Call& call) {
  QueryAs(call, {Type, call.Int(3)});
}

void QueryStrings(Call& call) { QueryAs(call, {REG_MULTI_SZ, call.Int(4), call.Text<wchar_t>(3)}); }

void QueryAnyType(Call& call) {
  if (!IsScriptType(call.Int(4))) return call.Fail(Message::RegQueryExInvalidType);
  QueryAs(call, {static_cast<DWORD>(call.Int(4)), call.Int(5), call.Text<wchar_t>(3)});
}

std::optional<DWORD> ValueType(HKEY key, const wchar_t* name) {
  DWORD type = REG_NONE;
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS) return std::nullopt;
  return type;
}

void EntryType(Call& call) {
  WithItem(call, call.Int(3), KEY_QUERY_VALUE, Message::RegCannotCreateSubkey, [&](HKEY key, const wchar_t* name) {
    const auto type = ValueType(key, name);
    type ? call.Return(*type) : call.Fail(Message::RegEntryTypeCannotAccessValue);
  });
}

void ValueExists(Call& call) {
  WithItem(call, call.Int(3), KEY_QUERY_VALUE, Message::None,
           [&](HKEY key, const wchar_t* name) { call.Return(ValueType(key, name).has_value()); });
}

// ---- Writing ----

void DeleteValue(Call& call) {
  WithItem(call, call.Int(3), KEY_SET_VALUE, Message::RegCannotCreateSubkey,
           [&](HKEY key, const wchar_t* name) { call.Return(RegDeleteValueW(key, name) == ERROR_SUCCESS); });
}

std::optional<std::string> ParseByteList(std::wstring_view list) {
  std::string bytes;
  while (!(list = TrimLeft(list)).empty()) {
    const std::wstring_view pair = list.substr(0, list.find_first_of(L" \t"));
    const auto byte = BaseTextToInt(pair, 16);
    if (pair.size() != 2 || !byte) return std::nullopt;
    bytes += static_cast<char>(*byte);
    list.remove_prefix(pair.size());
  }
  return bytes;
}

std::optional<std::string> ParseDword(std::wstring_view text, int base) {
  text = Trim(text);
  const bool negative = text.starts_with('-');
  const auto digits = text.substr(negative || text.starts_with('+'));
  auto number = BaseTextToInt(digits, base);
  if (!number || digits.empty()) return std::nullopt;
  if (negative) number = 0 - *number;
  return std::string(reinterpret_cast<const char*>(&*number), sizeof *number);
}

std::string WithTerminator(CText<wchar_t> text) {
  return {reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * sizeof(wchar_t)};
}

std::string SplitStrings(std::wstring text, wchar_t delimiter) {
  if (!text.ends_with(delimiter)) text += delimiter;
  std::ranges::replace(text, delimiter, L'\0');
  return WithTerminator(text);
}

std::optional<std::string> ValueBytes(BDS& bds, CText<wchar_t> text, const Form& form) {
  switch (form.type) {
    case REG_BINARY:
      if (auto bytes = ParseByteList(text)) return bytes;
      return Fail(bds, Message::RegSetBinInvalidBinaryValueString);
    case REG_QWORD:
      if (auto bytes = ParseByteList(text); bytes && bytes->size() == sizeof(uint64_t)) return bytes;
      return Fail(bds, Message::RegSetQwordInvalidQwordValueString);
    case REG_DWORD:
      if (auto bytes = ParseDword(text, form.flags & kHexadecimal ? 16 : 10)) return bytes;
      return Fail(bds, Message::RegSetDwordInvalidDwordValue);
    case REG_MULTI_SZ:
      if (form.delimiter.size() != 1) return Fail(bds, Message::RegQueryMulSzInvalidDelimiter);
      return SplitStrings(std::wstring(text), form.delimiter[0]);
    default:
      return WithTerminator(text);
  }
}

void SetAs(Call& call, const Form& form) {
  const auto item = SplitKeyValueName(call.bds, call.Text<wchar_t>(2));
  const auto bytes = item ? ValueBytes(call.bds, call.Text<wchar_t>(3), form) : std::nullopt;
  if (!bytes) return;
  const WorkingKey key(call, item->subkey, form.View(), KEY_SET_VALUE, Message::RegCannotCreateSubkey,
                       WorkingKey::Missing::IsCreated);
  if (!key) return;
  const LSTATUS status =
      RegSetValueExW(key.Get(), item->name.c_str(), 0, form.type, reinterpret_cast<const BYTE*>(bytes->data()),
                     static_cast<DWORD>(bytes->size()));
  status == ERROR_SUCCESS ? call.Return(1) : call.Fail(Message::RegSetValueFailed);
}

template <DWORD Type>
void Set(Call& call) {
  SetAs(call, {Type, call.Int(4)});
}

void SetStrings(Call& call) { SetAs(call, {REG_MULTI_SZ, call.Int(5), call.Text<wchar_t>(4)}); }

void SetAnyType(Call& call) {
  if (!IsScriptType(call.Int(5))) return call.Fail(Message::RegSetExInvalidType);
  SetAs(call, {static_cast<DWORD>(call.Int(5)), call.Int(6), call.Text<wchar_t>(4)});
}

const PostingBuiltinGroup kValueBuiltins = {
    {Keyword::RegDelValue, DeleteValue},
    {Keyword::RegEntryType, EntryType},
    {Keyword::RegExistValue, ValueExists},
    {Keyword::RegQueryBin, Query<REG_BINARY>},
    {Keyword::RegQueryDword, Query<REG_DWORD>},
    {Keyword::RegQueryEx, QueryAnyType},
    {Keyword::RegQueryExpSz, Query<REG_EXPAND_SZ>},
    {Keyword::RegQueryMulSz, QueryStrings},
    {Keyword::RegQueryQword, Query<REG_QWORD>},
    {Keyword::RegQueryStr, Query<kAnyText>},
    {Keyword::RegQueryValue, Query<REG_SZ>},
    {Keyword::RegSetBin, Set<REG_BINARY>},
    {Keyword::RegSetDword, Set<REG_DWORD>},
    {Keyword::RegSetEx, SetAnyType},
    {Keyword::RegSetExpSz, Set<REG_EXPAND_SZ>},
    {Keyword::RegSetMulSz, SetStrings},
    {Keyword::RegSetQword, Set<REG_QWORD>},
    {Keyword::RegSetValue, Set<REG_SZ>},
};

}  // namespace
