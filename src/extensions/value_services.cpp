// The operations of DLLServices that work on variables, texts and binary buffers.
#include "automation/type_names.h"
#include "automation/variant_values.h"
#include "builtins/data/binary_buffers.h"
#include "core/diagnostics/boxes.h"
#include "core/values/conversion.h"
#include "core/values/variables.h"
#include "extensions/dll_services.h"

namespace {

int AsInt(const void* slot) { return static_cast<int>(reinterpret_cast<intptr_t>(slot)); }

// ---- Variables ----

int64_t SetVariableOrBuffer(const ServiceCall& call) {
  if (const int buffer = VarBinBufHandleByName(call.bds, call.Text1())) {
    return CopyToBinaryBuffer(call.bds, call.text2, AsInt(call.pointer), buffer);
  }
  return !call.Text1().empty() && SetVariable(call.bds, call.Text1(), call.Text2());
}

int64_t GetVariable(const ServiceCall& call) {
  const auto text = GetVariableText(call.bds, call.Text1());
  CopyOut(call.text2, call.number, text.value_or(""));
  return text.has_value();
}

int64_t InspectVariables(const ServiceCall& call) {
  enum { kUsedCount = 1, kSlotAddress };
  const VariableTable& table = call.bds.Variables();
  const int64_t slot = call.PointerAsNumber();
  if (call.number == kUsedCount) return std::ssize(table.Records());
  if (call.number != kSlotAddress || slot < 0 || slot >= table.Capacity()) return 0;
  return reinterpret_cast<intptr_t>(table.Records().data() + slot);
}

std::optional<std::string> VariantText(BDS& bds, const ValueCell& cell) {
  const Restorer noError(bds.error);
  Value copy(bds);
  return copy.CopyFrom(cell) && CoerceValueType(bds, ORN_STRING, copy) ? CellText(bds, copy) : std::nullopt;
}

std::string DisplayText(BDS& bds, const ValueCell& cell) {
  if (!HasValue(cell)) return "---";
  if (Is(cell, ORN_VARIANT)) return VariantText(bds, cell).value_or("<complex data type>");
  return CellText(bds, cell).value_or("Error - unknown type");
}

int64_t GetElement(const ServiceCall& call) {
  const ValueCell* cell = ArrayElementByText(call.bds, call.Text1(), call.Text2());
  if (!cell) return 0;
  const std::string text = DisplayText(call.bds, *cell);
  call.bds.ClearError();
  CopyOut(call.pointer, call.number, text);
  return std::ssize(text) + 1;
}

int64_t SetElement(const ServiceCall& call) {
  BDS& bds = call.bds;
  ValueCell* cell = ArrayElementByText(bds, call.Text1(), call.Text2());
  if (!cell) return 0;
  if (cell->flags & (ORN_ARRAY | ORN_VARIANT)) {
    const char* refusal = Is(*cell, ORN_ARRAY) ? "Cannot reassign an array type" : "Cannot reassign a variant type";
    EngineMessageBox(bds, bds.host.window, refusal, "DllServices Error");
    return 0;
  }
  // A copy, since the text may be the cell's own. Should the heap be full, the cell is left as 0.
  const std::string text(CText(static_cast<const char*>(call.pointer)));
  StoreValue(bds, *cell, Value(bds));
  StoreValue(bds, *cell, MakeValue(bds, text));
  return std::ssize(text) + 1;
}

int64_t VariantInfo(const ServiceCall& call) {
  enum { kValue = 1, kTypeName };
  enum { kDone, kNoName, kNoVariable, kNoVariant, kNoBuffer, kNoText, kUnknownRequest };
  if (call.Text1().empty()) return kNoName;
  const VariableRecord* variable = FindVariable(call.bds, call.Text1());
  if (!variable || !HasValue(variable->cell)) return kNoVariable;
  if (!Is(variable->cell, ORN_VARIANT)) return kNoVariant;
  if (!call.text2 || call.PointerAsNumber() <= 0) return kNoBuffer;
  if (call.number != kValue && call.number != kTypeName) return kUnknownRequest;

  const auto text =
      call.number == kValue ? VariantText(call.bds, variable->cell) : GetVarTypeName(variable->cell.variant.vt);
  if (!text) return kNoText;
  CopyOut(call.text2, call.PointerAsNumber(), *text);
  return kDone;
}

// ---- The string heap ----

int64_t HeapAddress(const ServiceCall& call) {
  return call.pointer ? reinterpret_cast<intptr_t>(call.bds.heap.Address(0)) + call.PointerAsNumber() : 0;
}

// A plain block, whose length the heap does not remember, because the caller may write into it.
int64_t HeapStore(const ServiceCall& call) {
  const auto size = std::ssize(call.Text1()) + 1;
  const uint64_t block = call.bds.heap.Allocate(size);
  if (block) CopyOut(call.bds.heap.Address(block), size, call.Text1());
  return static_cast<int64_t>(block);
}

// ---- Binary buffers ----

int BufferHandle(const ServiceCall& call) {
  return call.Text1().empty() ? AsInt(call.text2) : VarBinBufHandleByName(call.bds, call.Text1());
}

int64_t FillBuffer(const ServiceCall& call) {
  return CopyToBinaryBuffer(call.bds, call.text1, AsInt(call.text2), AsInt(call.pointer));
}

int64_t BufferInfo(const ServiceCall& call) {
  enum { kMemoryHandle = 1, kSize, kEndOfData };
  const BinBufSlot* buffer = FindBinBuf(call.bds, BufferHandle(call));
  if (!buffer) return 0;
  if (call.number == kMemoryHandle) return reinterpret_cast<intptr_t>(buffer->block.Get());
  return call.number == kSize ? buffer->size : call.number == kEndOfData ? buffer->eod : 0;
}

int64_t PokeBuffer(const ServiceCall& call) {
  constexpr int kSetEndOfData = -1;
  const int handle = BufferHandle(call);
  BinBufSlot* buffer = FindBinBuf(call.bds, handle);
  if (!buffer) return 0;
  const int64_t offset = call.PointerAsNumber();
  if (call.number == kSetEndOfData) {
    if (offset >= 0 && offset <= buffer->size) buffer->eod = static_cast<int>(offset);
  } else if (!std::in_range<int>(offset) ||
             !BinaryPoke(call.bds, handle, static_cast<int>(offset), static_cast<int>(call.number))) {
    return 0;
  }
  return buffer->eod;
}

constexpr Service kValueServices[] = {
    {ORN_SERVICE_SET_VARIABLE, SetVariableOrBuffer}, {ORN_SERVICE_GET_VARIABLE, GetVariable},
    {ORN_SERVICE_FILL_BUFFER, FillBuffer},           {ORN_SERVICE_VARIABLE_TABLE, InspectVariables},
    {ORN_SERVICE_HEAP_ADDRESS, HeapAddress},         {ORN_SERVICE_HEAP_STORE, HeapStore},
    {ORN_SERVICE_BUFFER_INFO, BufferInfo},           {ORN_SERVICE_POKE_BUFFER, PokeBuffer},
    {ORN_SERVICE_GET_ELEMENT, GetElement},           {ORN_SERVICE_SET_ELEMENT, SetElement},
    {ORN_SERVICE_VARIANT_INFO, VariantInfo},
};

}  // namespace

std::span<const Service> ValueServices() { return kValueServices; }
