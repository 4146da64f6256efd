#include "extensions/dll_call.h"

#include <algorithm>
#include <bit>
#include <charconv>

#include "base/paths.h"
#include "builtins/data/binary_buffers.h"
#include "core/language/call.h"
#include "core/language/evaluator.h"
#include "core/values/conversion.h"
#include "extensions/callbacks.h"
#include "extensions/native_calls.h"

namespace {

using enum NativeType;

constexpr size_t kMaxLoadedLibraries = 10;
constexpr char kHandleSign = '?';

struct Libraries : AreaState {
  std::array<UniqueModule, kMaxLoadedLibraries> dllLoadModules;
  DWORD dllLastError = 0;
};

// Null unless the text is the sign and a number.
HMODULE ModuleOfHandleText(std::string_view text) {
  intptr_t number = 0;
  if (text.starts_with(kHandleSign)) std::from_chars(text.data() + 1, text.data() + text.size(), number);
  return reinterpret_cast<HMODULE>(number);
}

// One DllCall: its arguments as they are read from the statement, and all that must live until the function returns.
class NativeCall {
 public:
  explicit NativeCall(BDS& bds) : bds_(bds), entry_(bds) {}

  bool Read() {
    if (!ReadLibrary() || !ReadEntry()) return false;
    while (At(Keyword::Comma)) {
      if (!ReadArgument()) return false;
    }
    return true;
  }

  bool Run(Value& result) {
    const void* function = FindFunction();
    if (!function || !FindBuffers()) return false;
    DWORD& lastError = bds_.State<Libraries>().dllLastError;
    NativeOutcome outcome{};
    const bool returned = NativeCallThunk(function, slots_, outcome);
    lastError = GetLastError();
    if (returned) {
      const uint64_t slot = returnType_ == Double ? std::bit_cast<uint64_t>(outcome.real) : outcome.integer;
      outcome.exceptionCode = NativeToValue(result, slot, returnType_);
      if (outcome.exceptionCode == 0) return true;
    }
    lastError = outcome.exceptionCode;
    return Fail(bds_, Message::DllCallFaulted);
  }

 private:
  struct Argument {
    NativeType type;
    Value value;
  };

  bool At(Keyword keyword) const { return bds_.cursor.token.Is(keyword); }
  bool AtSeparator() const { return At(Keyword::Comma) || At(Keyword::RightParen); }

  std::optional<NativeType> ReadType(std::initializer_list<NativeType> allowed) {
    return ParseNativeType(NextWord(bds_).value_or(""), allowed);
  }

  bool ReadColonAndValue(Value& value) {
    if (!NextToken(bds_)) return false;
    if (!At(Keyword::Colon)) return Fail(bds_, Message::DllCallMissingColon);
    return EvalNextExpression(bds_, value);
  }

  bool ReadLibrary() {
    Value name(bds_);
    if (!NextToken(bds_) || (!At(Keyword::RightParen) && !EvalExpression(bds_, name))) return false;
    if (!At(Keyword::Comma)) return Fail(bds_, Message::DllCallTooFewParameters);
    if (!ValueToStringA(bds_, name)) return Fail(bds_, Message::DllCallBadLibraryName);
    library_ = name.Text<char>();
    return true;
  }

  bool ReadEntry() {
    const auto type = ReadType({Word, Long, Double, LpStr, LpWStr, Void});
    if (!type) return Fail(bds_, Message::DllCallBadReturnType);
    returnType_ = *type;
    if (!ReadColonAndValue(entry_)) return false;
    const bool isValid = AtSeparator() && (Is(entry_, ORN_INT) || ValueToStringA(bds_, entry_));
    return isValid || Fail(bds_, Message::DllCallInvalidDllEntryPoint);
  }

  bool ReadArgument() {
    if (arguments_.size() == kMaxNativeArguments) return Fail(bds_, Message::DllCallTooManyParameters);
    const auto type = ReadType({Word, Long, Double, LpStr, LpWStr, LpBinary, LpNull, Callback});
    if (!type) return Fail(bds_, Message::DllCallBadParmCode);
    Value value(bds_);
    if (!(type == LpNull ? NextToken(bds_) : ReadColonAndValue(value))) return false;
    if (!AtSeparator()) return Fail(bds_, Message::DllCallBadPunctuationFound);
    const auto slot = Convert(value, *type);
    if (!slot) return false;
    slots_[arguments_.size()] = *slot;
    arguments_.push_back({*type, std::move(value)});
    return true;
  }

  std::optional<uint64_t> Convert(Value& value, NativeType type) {
    switch (type) {
      case LpNull:
        return 0;
      case LpStr:
        return PrivateText<char>(value, ValueToStringA);
      case LpWStr:
        return PrivateText<wchar_t>(value, ValueToStringW);
      case LpBinary:
        if (!ValueToInt(bds_, value)) return Fail(bds_, Message::BadBinaryHandle);
        return Address(CheckBinBufHandle(bds_, value.integer));
      case Callback:
        if (!passesCallbacks_) passesCallbacks_.emplace(bds_);
        return Address(CallbackAddress(bds_, value));
      default:
        return NumberToNative(bds_, value, type);
    }
  }

  static std::optional<uint64_t> Address(const void* pointer) {
    return pointer ? std::optional(reinterpret_cast<uint64_t>(pointer)) : std::nullopt;
  }

  // The function may write into the text, so it gets one that no variable shares.
  template <class Char>
  std::optional<uint64_t> PrivateText(Value& value, bool (*convert)(BDS&, Value&)) {
    if (!convert(bds_, value)) return Fail(bds_, Message::DllCallBadText);
    value.SetText(value.Text<Char>());
    return Address(value.Text<Char>().c_str());
  }

  // Only now, because the expression of a later argument may have freed or moved a buffer.
  bool FindBuffers() {
    for (size_t i = 0; i < arguments_.size(); ++i) {
      if (arguments_[i].type != LpBinary) continue;
      const BinBufSlot* buffer = CheckBinBufHandle(bds_, arguments_[i].value.integer);
      if (!buffer) return false;
      slots_[i] = reinterpret_cast<uint64_t>(buffer->bytes);
    }
    return true;
  }

  // A library of DllLoad gets a reference of the call's own, since the code that it calls back may free it.
  const void* FindFunction() {
    HMODULE module = ModuleOfHandleText(library_);
    if (library_.starts_with(kHandleSign)) {
      HMODULE held = nullptr;
      GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(module), &held);
      UniqueModule reference(held);
      if (held == module) loaded_ = std::move(reference);
    } else {
      if (library_.find('/') != library_.npos || !LocateFile(Widen(library_))) return Fail(bds_, Message::DllNotFound);
      loaded_ = LoadLibraryQuietly(library_);
      if (!loaded_) return Fail(bds_, Message::DllFileNotLoadable);
      module = loaded_.Get();
    }
    const char* name = Is(entry_, ORN_INT) ? MAKEINTRESOURCEA(entry_.integer) : entry_.Text<char>().c_str();
    const void* function = FindExport<void>(module, name);
    return function ? function : Fail(bds_, Message::DllCallBadEntrypointName);
  }

  BDS& bds_;
  std::string library_;
  Value entry_;  // a name or an ordinal
  NativeType returnType_ = Void;
  std::vector<Argument> arguments_;
  NativeSlots slots_{};
  std::optional<CallbackInUse> passesCallbacks_;
  UniqueModule loaded_;
};

void DllCall(Call& call) {
  NativeCall native(call.bds);
  if (native.Read()) native.Run(call.Result());
}

UniqueModule* FindLoaded(BDS& bds, HMODULE module) {
  auto& modules = bds.State<Libraries>().dllLoadModules;
  const auto slot = std::ranges::find(modules, module, &UniqueModule::Get);
  return slot == modules.end() ? nullptr : &*slot;
}

void DllLoad(Call& call) {
  UniqueModule* freeSlot = FindLoaded(call.bds, nullptr);
  if (!freeSlot) return call.Fail(Message::TooManyDllLoads);
  UniqueModule module = LoadLibraryQuietly(call.Text<char>(1));
  if (!module) return call.Fail(IsLibraryMissing(GetLastError()) ? Message::DllNotFound : Message::DllFileNotLoadable);
  call.Return(kHandleSign + IntToText(reinterpret_cast<intptr_t>(module.Get())));
  *freeSlot = std::move(module);
}

void DllFree(Call& call) {
  const HMODULE module = ModuleOfHandleText(call.Text<char>(1));
  UniqueModule* slot = module ? FindLoaded(call.bds, module) : nullptr;
  slot ? slot->Reset() : call.Fail(Message::DllFreeBadHandle);
}

void DllLastError(Call& call) { call.Return(call.bds.State<Libraries>().dllLastError); }

void DataCast(Call& call) {
  enum Mode { kBitsToFloat, kFloatToBits };
  Value& value = call.Arg(1);
  if (call.Int(2) == kBitsToFloat) {
    if (!ValueToInt(call.bds, value)) return call.Fail(Message::NotConvertibleToNumber);
    call.Return(std::bit_cast<float>(value.integer));
  } else if (call.Int(2) == kFloatToBits) {
    if (!ValueToFloat(call.bds, value)) return call.Fail(Message::NotConvertibleToFloat);
    call.Return(std::bit_cast<int32_t>(static_cast<float>(value.real)));
  } else {
    call.Fail(Message::InvalidMode);
  }
}

const PostingBuiltinGroup kDllBuiltins = {
    {Keyword::DataCast, DataCast}, {Keyword::DllCall, DllCall},           {Keyword::DllCallCdecl, DllCall},
    {Keyword::DllFree, DllFree},   {Keyword::DllLastError, DllLastError}, {Keyword::DllLoad, DllLoad},
};

}  // namespace

UniqueModule LoadLibraryQuietly(CText<char> name) {
  const UINT previous = SetErrorMode(SEM_NOOPENFILEERRORBOX | SEM_FAILCRITICALERRORS);
  UniqueModule module(LoadLibraryA(name.c_str()));
  const LastErrorKeeper keeper;
  SetErrorMode(previous);
  return module;
}

void FreeLoadedLibraries(BDS& bds) {
  if (Libraries* libraries = bds.FindState<Libraries>()) libraries->dllLoadModules = {};
}
