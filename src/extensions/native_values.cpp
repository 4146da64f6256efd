#include <algorithm>
#include <bit>

#include "core/values/conversion.h"
#include "extensions/native_calls.h"

namespace {

// In the order of NativeType.
constexpr std::string_view kTypeWords[] = {"word",     "long",   "double",   "lpstr", "lpwstr",
                                           "lpbinary", "lpnull", "callback", "void"};

// Foreign text need not be aligned, and is measured under the guard because it need not be text at all.
template <class Char>
[[clang::no_sanitize("alignment")]] size_t Measure(const Char* text) {
  size_t length = 0;
  while (text[length]) ++length;
  return length;
}

template <class Char>
DWORD CopyForeignText(Value& value, uint64_t address) {
  NativeOutcome length{};
  if (address && !NativeCallThunk(reinterpret_cast<const void*>(Measure<Char>), {address}, length)) {
    return length.exceptionCode;
  }
  Text<Char> text(length.integer, Char{});
  std::copy_n(reinterpret_cast<const char*>(address), text.size() * sizeof(Char), reinterpret_cast<char*>(text.data()));
  value.SetText(text);
  return 0;
}

}  // namespace

std::optional<NativeType> ParseNativeType(std::string_view word, std::initializer_list<NativeType> allowed) {
  for (const NativeType type : allowed) {
    if (EqualsNoCase(word, kTypeWords[static_cast<int>(type)])) return type;
  }
  return std::nullopt;
}

std::optional<uint64_t> NumberToNative(BDS& bds, Value& value, NativeType type) {
  if (type == NativeType::Double) {
    if (!ValueToFloat(bds, value)) return Fail(bds, Message::NotConvertibleToDouble);
    return std::bit_cast<uint64_t>(value.real);
  }
  const bool isWord = type == NativeType::Word;
  if (!ValueToInt(bds, value)) return Fail(bds, isWord ? Message::NotConvertibleToWord : Message::NotConvertibleToLong);
  return isWord ? int64_t{static_cast<uint16_t>(value.integer)} : int64_t{value.integer};
}

DWORD NativeToValue(Value& value, uint64_t slot, NativeType type) {
  if (type == NativeType::LpStr) return CopyForeignText<char>(value, slot);
  if (type == NativeType::LpWStr) return CopyForeignText<wchar_t>(value, slot);
  if (type == NativeType::Double) {
    value.SetFloat(std::bit_cast<double>(slot));
  } else if (type == NativeType::Word) {
    value.SetInt(static_cast<uint16_t>(slot));
  } else {
    value.SetInt(type == NativeType::Long ? static_cast<int32_t>(slot) : 0);
  }
  return 0;
}
