// The callbacks of the services table, through which a callee reaches variables, arrays and binary buffers. Each
// numbers its refusals in its own way.
#include <algorithm>
#include <cstring>

#include "builtins/data/array_editing.h"
#include "builtins/data/binary_buffers.h"
#include "core/diagnostics/error_info.h"
#include "core/values/conversion.h"
#include "core/values/pointers.h"
#include "core/values/variables.h"
#include "extensions/extender_values.h"
#include "extensions/extenders.h"

namespace {

constexpr int kDone = 0;
constexpr int kOtherFailure = 1;

struct Refusals {
  int noEngine, noVariables, noMemory;
};

// Opens the instance for the work, which leaves no error behind.
template <class Work>
auto Serve(HGLOBAL engine, Refusals refusals, Work work) -> std::invoke_result_t<Work, BDS&> {
  const EngineAccess bds(engine);
  if (!bds) return refusals.noEngine;
  if (!bds.HasVariables()) return refusals.noVariables;
  const Restorer pending(bds->error, Message::None);
  return CatchOutOfMemory(*bds, [&] { return std::optional(work(*bds)); }).value_or(refusals.noMemory);
}

bool IsRecord(const void* record, int size) { return record && size >= static_cast<int>(sizeof(ExtenderValue)); }

bool IsGet(int request) {
  return request == ORN_ACCESS_GET || request == ORN_ACCESS_GET_WIDE || request == ORN_ACCESS_GET_AS_STORED;
}

bool NeedsRecord(int request) { return IsGet(request) || request == ORN_ACCESS_SET; }

// Gives a cell with text only of the other width a lasting text of this one.
template <class Char>
void AddTwin(BDS& bds, ValueCell& cell) {
  if (!(cell.flags & kTextFlags) || Is(cell, kTextFlag<Char>)) return;
  if constexpr (kIsWide<Char>) {
    cell.wideText = bds.heap.Store<Char>(Widen(bds, TextOf<char>(bds, cell)));
  } else {
    cell.text = bds.heap.Store<Char>(Narrow(bds, TextOf<wchar_t>(bds, cell)));
  }
  cell.flags |= kTextFlag<Char>;
}

template <class Char>
bool GetCellAs(BDS& bds, ValueCell& cell, ExtenderValue& record) {
  AddTwin<Char>(bds, cell);
  if (!ExportValue(cell, record)) return false;
  record.flags &= ~kTextFlags | kTextFlag<Char>;
  if (Is(cell, kTextFlag<Char>)) record.pointer = TextOf<Char>(bds, cell).c_str();
  return true;
}

bool GetCell(BDS& bds, ValueCell& cell, ExtenderValue& record, int request) {
  const bool wide = request == ORN_ACCESS_GET_WIDE || (request == ORN_ACCESS_GET_AS_STORED && Is(cell, ORN_UNICODE));
  return wide ? GetCellAs<wchar_t>(bds, cell, record) : GetCellAs<char>(bds, cell, record);
}

bool HasTextInHeap(const BDS& bds, const ExtenderValue& record) {
  const auto offset = reinterpret_cast<uintptr_t>(record.pointer) - reinterpret_cast<uintptr_t>(bds.heap.Address(0));
  return (record.flags & kTextFlags) && offset < bds.heap.CommittedBytes();
}

namespace variables {

enum {
  kNoName = 2,
  kNameTooLong,
  kNoRecord,
  kNoEngine,
  kNoVariables,
  kNotFound,
  kNotCopied,
  kTableFull,
  kValueRefused,
  kNoMemory,
  kUnknownRequest,
  kBadPointer,
  kTextInHeap = 16
};
constexpr Refusals kRefusals{kNoEngine, kNoVariables, kNoMemory};
constexpr size_t kMaxName = 67;
constexpr size_t kShortestPointer = 38;

int Set(BDS& bds, const Origin& variable, const ExtenderValue& record) {
  if (HasTextInHeap(bds, record)) return kTextInHeap;
  Value value(bds);
  const bool accepted = ImportValue(bds, record, value);
  if (!accepted || !HasValue(value)) value.SetInt(-1, ORN_UNINITIALIZED);
  if (!AssignVariable(bds, variable, std::move(value))) return kTableFull;
  return accepted ? kDone : kValueRefused;
}

// The variable that a running statement assigns to keeps its slot.
void Delete(BDS& bds, const Origin& variable) {
  VariableRecord* found = bds.levels.At(variable.level).Find(variable.name);
  if (!found || DropVariable(bds, variable.level, *found)) return;
  Value empty(bds);
  empty.SetInt(-1, ORN_UNINITIALIZED);
  StoreValue(bds, found->cell, std::move(empty));
}

int Access(BDS& bds, std::string_view name, ExtenderValue* record, int request) {
  const bool isPointer = name.size() >= kShortestPointer && name.starts_with(kPointerPrefix);
  const auto variable = isPointer ? ParseVarPointer(bds, name) : VariableHere(bds, StoredName(bds, name));
  if (!variable) return kBadPointer;
  if (IsGet(request)) {
    ValueCell* cell = Resolve(bds, *variable);
    return !cell ? kNotFound : GetCell(bds, *cell, *record, request) ? kDone : kNotCopied;
  }
  if (request == ORN_ACCESS_SET) return Set(bds, *variable, *record);
  if (request != ORN_ACCESS_DELETE) return kUnknownRequest;
  Delete(bds, *variable);
  return kDone;
}

int ExtVarAccess(HGLOBAL engine, const char* name, ExtenderValue* record, int size, int request) {
  if (CText(name).empty()) return kNoName;
  if (CText(name).size() > kMaxName) return kNameTooLong;
  if (NeedsRecord(request) && !IsRecord(record, size)) return kNoRecord;
  return Serve(engine, kRefusals, [&](BDS& bds) { return Access(bds, name, record, request); });
}

int ExtVarAccessW(HGLOBAL engine, const wchar_t* name, ExtenderValue* record, int size, int request) {
  return Serve(engine, kRefusals,
               [&](BDS& bds) { return ExtVarAccess(engine, Narrow(bds, CText(name)).c_str(), record, size, request); });
}

}  // namespace variables

// ---- Arrays ----

enum { kNoArrayRecord = 2, kNotAnArray, kNoBlock, kNoCells };

int CheckArray(const ExtenderValue* array, int size) {
  if (!IsRecord(array, size)) return kNoArrayRecord;
  if (!(array->flags & ORN_ARRAY)) return kNotAnArray;
  return array->pointer ? kDone : kNoBlock;
}

int CheckCells(const ExtenderValue* array, int size) {
  if (const int refusal = CheckArray(array, size)) return refusal;
  const ArrayBlock& block = ArrayOfRecord(*array);
  return block.dimensions == 0 ? kNoBlock : block.cellCount == 0 ? kNoCells : kDone;
}

// Only the combined index is held to the array.
ValueCell* FindCell(const ExtenderValue& array, const Subscripts& subscripts) {
  const ArrayBlock& block = ArrayOfRecord(array);
  const uint32_t index = ArrayFlatIndex(block, subscripts);
  return index < block.cellCount ? &block.cells[index] : nullptr;
}

namespace elements {

enum {
  kNoRecord = 6,
  kNoEngine,
  kOutOfRange,
  kNoVariables = 11,
  kNotCopied,
  kEmbeddedArray,
  kValueRefused,
  kNoMemory,
  kUnknownRequest,
  kTextInHeap
};

int Set(BDS& bds, ValueCell& cell, const ExtenderValue& record) {
  if (HasTextInHeap(bds, record)) return kTextInHeap;
  Value value(bds);
  const int status = record.flags & ORN_ARRAY          ? kEmbeddedArray
                     : ImportValue(bds, record, value) ? kDone
                                                       : kValueRefused;
  status == kDone ? StoreValue(bds, cell, std::move(value)) : FreeValueContents(bds, cell);
  return status;
}

int ExtArrayElement(HGLOBAL engine, const ExtenderValue* array, uint32_t s1, uint32_t s2, uint32_t s3, uint32_t s4,
                    uint32_t s5, ExtenderValue* element, int size, int request) {
  if (const int refusal = CheckCells(array, size)) return refusal;
  if (NeedsRecord(request) && !element) return kNoRecord;
  return Serve(engine, {kNoEngine, kNoVariables, kNoMemory}, [&](BDS& bds) -> int {
    ValueCell* cell = FindCell(*array, {{s1, s2, s3, s4, s5}});
    if (!cell) return kOutOfRange;
    if (IsGet(request)) return GetCell(bds, *cell, *element, request) ? kDone : kNotCopied;
    if (request == ORN_ACCESS_SET) return Set(bds, *cell, *element);
    if (request != ORN_ACCESS_DELETE) return kUnknownRequest;
    FreeValueContents(bds, *cell);
    return kDone;
  });
}

}  // namespace elements

int ExtArraySwap(HGLOBAL engine, const ExtenderValue* array, int size, uint32_t a1, uint32_t a2, uint32_t a3,
                 uint32_t a4, uint32_t a5, uint32_t b1, uint32_t b2, uint32_t b3, uint32_t b4, uint32_t b5) {
  constexpr int kNoEngine = 6, kOutOfRange = 7;
  if (const int refusal = CheckCells(array, size)) return refusal;
  if (!EngineAccess(engine)) return kNoEngine;
  ValueCell* first = FindCell(*array, {{a1, a2, a3, a4, a5}});
  ValueCell* second = FindCell(*array, {{b1, b2, b3, b4, b5}});
  if (!first || !second) return kOutOfRange;
  std::swap(*first, *second);
  return kDone;
}

namespace arrays {

enum {
  kNoEngine = 5,
  kNoVariables,
  kNoInfo,
  kBadDimension,
  kDimensionGap,
  kTooLarge,
  kNoArrayMemory,
  kBadValue,
  kEmpty,
  kNoMemory = 15,
  kUnknownRequest
};
constexpr Refusals kRefusals{kNoEngine, kNoVariables, kNoMemory};

int StatusOfError(const BDS& bds) {
  constexpr std::pair<Message, int> kStatuses[] = {
      {Message::BadArrayDimension, kBadDimension},
      {Message::DimensionGap, kDimensionGap},
      {Message::ArrayTooLarge, kTooLarge},
      {Message::ArrayNoMemory, kNoArrayMemory},
      {Message::ArrInitializeValueInvalidType, kBadValue},
      {Message::ArrayIsEmpty, kEmpty},
  };
  for (const auto& [error, status] : kStatuses) {
    if (error == bds.error) return status;
  }
  return kOtherFailure;
}

template <class Info>
Info* InfoAs(void* info, int size) {
  return size >= static_cast<int>(sizeof(Info)) ? static_cast<Info*>(info) : nullptr;
}

int Describe(const ArrayBlock& block, ArrayDescription* description) {
  if (!description) return kNoInfo;
  const ArrayDescription whole{{}, block.dimensions, block.option, block.cellCount, block.cellBytes};
  std::memcpy(description, &whole, sizeof whole);
  std::memcpy(description, block.sizes, sizeof block.sizes);
  return kDone;
}

int Create(BDS& bds, ExtenderValue& record, const ArraySizes* sizes) {
  if (!sizes) return kNoInfo;
  Value array(bds);
  if (!CreateMyArray(bds, array, *sizes)) return StatusOfError(bds);
  record = {.flags = ORN_ARRAY, .pointer = LendArray(bds, std::move(array))};
  return kDone;
}

int Fill(BDS& bds, ArrayBlock& block, const ExtenderValue* record) {
  if (!record) return kNoInfo;
  Value value(bds);
  if ((record->flags & ORN_ARRAY) || !ImportValue(bds, *record, value)) return kBadValue;
  return ArrInitialize(bds, block, value) ? kDone : StatusOfError(bds);
}

// An array that a variable or a result has taken is theirs, and stays.
int ExtClearValue(BDS& bds, ExtenderValue& record) {
  auto* block = static_cast<ArrayBlock*>(const_cast<void*>(record.pointer));
  if (bds.unclaimedArrays.contains(block)) Value(bds).SetArray(*block);
  record.flags = ORN_UNDEFINED;
  return kDone;
}

int ExtArrayInfo(HGLOBAL engine, ExtenderValue* array, int size, void* info, int infoSize, int request) {
  if (!IsRecord(array, size)) return kNoArrayRecord;
  if (const int refusal = request == ORN_ARRAY_CREATE ? kDone : CheckArray(array, size)) return refusal;
  return Serve(engine, kRefusals, [&](BDS& bds) -> int {
    switch (request) {
      case ORN_ARRAY_DESCRIBE:
        return Describe(ArrayOfRecord(*array), InfoAs<ArrayDescription>(info, infoSize));
      case ORN_ARRAY_CREATE:
        return Create(bds, *array, InfoAs<ArraySizes>(info, infoSize));
      case ORN_ARRAY_FILL:
        return Fill(bds, ArrayOfRecord(*array), InfoAs<ExtenderValue>(info, infoSize));
      case ORN_ARRAY_FREE:
        return ExtClearValue(bds, *array);
      default:
        return kUnknownRequest;
    }
  });
}

// An element for whose twin there is no room stays as it is.
template <class Char>
int ExtArrayConvertStrings(HGLOBAL engine, const ExtenderValue* array, int size) {
  if (const int refusal = CheckArray(array, size)) return refusal;
  return Serve(engine, kRefusals, [&](BDS& bds) {
    const ArrayBlock& block = ArrayOfRecord(*array);
    for (ValueCell& cell : Cells(block)) CatchOutOfMemory(bds, [&] { AddTwin<Char>(bds, cell); });
    return block.dimensions == 0 ? kOtherFailure : kDone;
  });
}

}  // namespace arrays

namespace buffers {

enum { kUnknownRequest = -8, kBadEnd, kNoMemory, kNoSlot, kNoVariables, kNoEngine, kBadHandle };

int64_t Allocate(BDS& bds, int64_t bytes) {
  if (const auto handle = BinaryAlloc(bds, std::in_range<int>(bytes) ? static_cast<int>(bytes) : -1)) return *handle;
  return bds.error == Message::TooManyBinaryHandles ? kNoSlot : kNoMemory;
}

int64_t Use(BDS& bds, int handle, int64_t bytes, int request) {
  BinBufSlot* buffer = FindBinBuf(bds, handle);
  if (!buffer) return kBadHandle;
  switch (request) {
    case ORN_BUFFER_FREE:
      BinaryFree(bds, handle);
      return kDone;
    case ORN_BUFFER_ADDRESS:
      return reinterpret_cast<intptr_t>(buffer->bytes);
    case ORN_BUFFER_END:
      return buffer->eod;
    case ORN_BUFFER_SIZE:
      return buffer->size;
    case ORN_BUFFER_SET_END:
      return bytes < 0 || bytes > buffer->size ? kBadEnd : std::exchange(buffer->eod, static_cast<int>(bytes));
    default:
      return kUnknownRequest;
  }
}

int64_t ExtBinaryBuffer(HGLOBAL engine, int handle, int64_t bytes, int request) {
  return Serve(engine, {kNoEngine, kNoVariables, kNoMemory}, [&](BDS& bds) {
    return request == ORN_BUFFER_ALLOCATE ? Allocate(bds, bytes) : Use(bds, handle, bytes, request);
  });
}

}  // namespace buffers

int ExtAddErrorInfo(HGLOBAL engine, const char* text) {
  constexpr int kNoEngine = 2;
  return Serve(engine, {kNoEngine, kNoEngine, kDone}, [&](BDS& bds) {
    if (!CText(text).empty()) AddErrorInfo(bds, text);
    return kDone;
  });
}

}  // namespace

ExtenderServices FillExtServices(BDS& bds, resultants* result) {
  return {.bds = &bds,
          .result = result,
          .version = ORN_SERVICES_VERSION,
          .size = sizeof(ExtenderServices),
          .dllServices = DLLServices,
          .engine = bds.host.engine,
          .runAsToken = bds.host.runAsToken,
          .dialogOwner = bds.host.dialogOwner,
          .varAccess = variables::ExtVarAccess,
          .arrayElement = elements::ExtArrayElement,
          .arrayInfo = arrays::ExtArrayInfo,
          .addErrorInfo = ExtAddErrorInfo,
          .binaryBuffer = buffers::ExtBinaryBuffer,
          .varAccessW = variables::ExtVarAccessW,
          .arrayToAnsi = arrays::ExtArrayConvertStrings<char>,
          .arrayToWide = arrays::ExtArrayConvertStrings<wchar_t>,
          .arraySwap = ExtArraySwap};
}
