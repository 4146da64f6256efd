#include "extensions/callbacks.h"

#include <algorithm>
#include <cstring>

#include "base/memory_probes.h"
#include "builtins/system/int_control/int_control.h"
#include "core/language/functions.h"
#include "core/values/conversion.h"
#include "extensions/native_calls.h"

namespace {

using enum NativeType;

constexpr int kFirstCallbackHandle = 29796;
constexpr int kMaxCallbacks = 512;
constexpr size_t kMaxParameters = 16;
constexpr size_t kRegisterArguments = 4;

struct [[gnu::packed]] CallbackThunk {
  uint8_t moveToR10[2] = {0x49, 0xBA};
  const DllCallbackRecord* record;
  uint8_t moveToR11[2] = {0x49, 0xBB};
  void (*trampoline)() = DllCallbackTrampoline;
  uint8_t jumpToR11[3] = {0x41, 0xFF, 0xE3};
};
static_assert(sizeof(CallbackThunk) == 23);

void FreeCode(void* page) { VirtualFree(page, 0, MEM_RELEASE); }

}  // namespace

struct DllCallbackRecord {
  HGLOBAL engine;
  DWORD thread;
  int function;
  NativeType returnType;
  std::vector<NativeType> parameterTypes;
  Owned<void*, FreeCode> thunk;
};

namespace {

using CallbackSlot = std::unique_ptr<DllCallbackRecord>;

struct CallbackTable : AreaState {
  std::array<CallbackSlot, kMaxCallbacks> callbackRecords;
  int callbacksInUse = 0;  // passed by a running DllCall, or running themselves
};

bool AnyInUse(BDS& bds) { return bds.State<CallbackTable>().callbacksInUse != 0; }

CallbackSlot* SlotOfHandle(BDS& bds, int handle) {
  if (handle < kFirstCallbackHandle || handle >= kFirstCallbackHandle + kMaxCallbacks) {
    return Fail(bds, Message::BadCallbackHandle);
  }
  return &bds.State<CallbackTable>().callbackRecords[handle - kFirstCallbackHandle];
}

std::optional<std::vector<NativeType>> ParseParameterTypes(std::string_view words) {
  std::vector<NativeType> types;
  for (words = TrimLeft(words); !words.empty() && types.size() < kMaxParameters;) {
    const std::string_view word = words.substr(0, words.find_first_of(" \t"));
    const auto type = ParseNativeType(word, {Word, Long, Double, LpStr, LpWStr, LpNull});
    if (!type) return std::nullopt;
    types.push_back(*type);
    words = TrimLeft(words.substr(word.size()));
  }
  return types;
}

// The page is never writable and executable at once.
bool WriteThunk(DllCallbackRecord& record) {
  const CallbackThunk code{.record = &record};
  record.thunk.Reset(VirtualAlloc(nullptr, sizeof code, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  if (!record.thunk) return false;
  std::memcpy(record.thunk.Get(), &code, sizeof code);
  DWORD previous;
  return VirtualProtect(record.thunk.Get(), sizeof code, PAGE_EXECUTE_READ, &previous) &&
         FlushInstructionCache(GetCurrentProcess(), record.thunk.Get(), sizeof code);
}

void DllCallbackCreate(Call& call) {
  BDS& bds = call.bds;
  const auto function = FindUdf(bds, call.Text<char>(1));
  if (!function) return call.Fail(Message::UdfNotFound);
  const auto returnType = ParseNativeType(Trim(call.Text<char>(2)), {Word, Long, Double, Void});
  if (!returnType) return call.Fail(Message::CallbackBadReturnType);
  auto types = ParseParameterTypes(call.Text<char>(3));
  if (!types) return call.Fail(Message::CallbackBadParameterType);
  if (types->size() != bds.functions[*function]->parameters.size()) return call.Fail(Message::CallbackParameterCount);

  CallbackSlot record(
      new DllCallbackRecord{bds.host.engine, GetCurrentThreadId(), *function, *returnType, std::move(*types)});
  if (!WriteThunk(*record)) return call.Fail(Message::NoMemory);
  auto& slots = bds.State<CallbackTable>().callbackRecords;
  const auto slot = std::find(slots.begin(), slots.end(), nullptr);
  if (slot == slots.end()) return call.Fail(Message::TooManyCallbacks);
  *slot = std::move(record);
  call.Return(kFirstCallbackHandle + (slot - slots.begin()));
}

void DllCallbackDestroy(Call& call) {
  if (AnyInUse(call.bds)) return call.Fail(Message::CallbacksInUse);
  if (CallbackSlot* slot = SlotOfHandle(call.bds, call.Int(1))) {
    slot->reset();
    call.Return(1);
  }
}

// A null text arrives as the integer 0.
bool TakeArgument(Value& argument, uint64_t slot, NativeType type) {
  if (type == LpStr || type == LpWStr) {
    if (slot == 0) return true;
    if (SafeIsBadReadPtr(reinterpret_cast<const void*>(slot), type == LpStr ? 1 : sizeof(wchar_t))) return false;
  }
  return NativeToValue(argument, slot, type) == 0;
}

std::optional<uint64_t> RunCallback(BDS& bds, const DllCallbackRecord& record, const uint64_t* slots,
                                    const uint64_t* floats) {
  const CallbackInUse running(bds);
  std::vector<Value> arguments;
  arguments.reserve(record.parameterTypes.size());
  for (const NativeType type : record.parameterTypes) {
    const size_t i = arguments.size();
    const uint64_t slot = type == Double && i < kRegisterArguments ? floats[i] : slots[i];
    if (!TakeArgument(arguments.emplace_back(bds), slot, type)) return Fail(bds, Message::CannotReadMemoryLocation);
  }
  Value result(bds);
  if (!InvokeUdf(bds, record.function, arguments, result) || record.returnType == Void) return std::nullopt;
  return NumberToNative(bds, result, record.returnType);
}

void RemoveFunctions(IntControlCall& request) {
  if (request.bds.run.functionDepth > 0 || AnyInUse(request.bds)) return request.Fail(Message::UdfStillRunning);
  DllCallbackFreeAll(request.bds);
  request.Answer(RemoveAllUdfs(request.bds));
}

void RemoveCallbacks(IntControlCall& request) {
  if (AnyInUse(request.bds)) return request.Fail(Message::CallbacksInUse);
  request.Answer(DllCallbackFreeAll(request.bds));
}

const PostingBuiltinGroup kCallbackBuiltins = {{Keyword::DllCallbackCreate, DllCallbackCreate},
                                               {Keyword::DllCallbackDestroy, DllCallbackDestroy}};
const IntControlGroup kCallbackRequests = {{78, RemoveFunctions}, {96, RemoveCallbacks}};

}  // namespace

CallbackInUse::CallbackInUse(BDS& bds) : count_(++bds.State<CallbackTable>().callbacksInUse) {}

const void* CallbackAddress(BDS& bds, Value& handle) {
  if (!ValueToInt(bds, handle)) return Fail(bds, Message::BadCallbackHandle);
  const CallbackSlot* slot = SlotOfHandle(bds, handle.integer);
  if (!slot || !*slot) return FailUnlessFailed(bds, Message::NoMemory);
  return (*slot)->thunk.Get();
}

int DllCallbackFreeAll(BDS& bds) {
  CallbackTable* table = bds.FindState<CallbackTable>();
  if (!table) return 0;
  int count = 0;
  for (CallbackSlot& slot : table->callbackRecords) count += std::exchange(slot, {}) != nullptr;
  return count;
}

uint64_t ServeCallback(const DllCallbackRecord& record, const uint64_t* slots, const uint64_t* floats) noexcept {
  if (GetCurrentThreadId() != record.thread) return 0;
  const LastErrorKeeper keeper;
  const EngineAccess bds(record.engine);
  if (!bds.HasVariables()) return 0;

  // An error waits for the running statement to report it, and a further call would wipe it out. Between runs there
  // is no such statement.
  if (bds->run.active == 0) bds->ClearError();
  if (bds->Failed()) return 0;
  return CatchOutOfMemory(*bds, [&] { return RunCallback(*bds, record, slots, floats); }).value_or(0);
}
