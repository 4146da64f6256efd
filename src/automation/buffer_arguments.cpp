#include "automation/buffer_arguments.h"

#include "automation/safe_arrays.h"
#include "automation/variant_values.h"
#include "builtins/data/binary_buffers.h"
#include "core/language/call.h"
#include "core/values/conversion.h"

namespace {

enum OleType { kNoOleType, kOleText, kOleTextByRef, kOleBytes, kFirstOleNumber };
constexpr VARTYPE kOleNumberTypes[] = {VT_I1, VT_I2, VT_I4, VT_UI1, VT_UI2, VT_UI4, VT_R4, VT_R8};
constexpr int kLastOleType = kFirstOleNumber + std::size(kOleNumberTypes) - 1;

bool IsByteArray(VARTYPE type) { return type == (VT_ARRAY | VT_UI1) || type == (VT_ARRAY | VT_I1); }

// The text is as long as the whole buffer, so that a server can write into it.
VARIANT TextArgument(BDS& bds, const BinBufSlot& buffer) {
  std::wstring text = buffer.oleDirection & BinBufSlot::kOleIn ? Widen(bds, buffer.Data()) : L"";
  text.resize(buffer.size);
  VARIANT variant = EmptyVariant(VT_BSTR);
  variant.bstrVal = MakeBstr(text).Release();
  if (buffer.oleType == kOleTextByRef) MakeByRef(variant, VT_BYREF | VT_BSTR);
  return variant;
}

std::optional<VARIANT> NumberArgument(BDS& bds, BinBufSlot& buffer) {
  const VARTYPE type = kOleNumberTypes[buffer.oleType - kFirstOleNumber];
  const int size = static_cast<int>(VarTypeSize(type));
  if (buffer.size < size) return Fail(bds, Message::BufferTooSmallForOleType);
  buffer.eod = size;
  VARIANT variant = VariantView(type, buffer.bytes);
  MakeByRef(variant, VT_BYREF | type);
  return variant;
}

std::optional<VARIANT> BufferArgument(BDS& bds, BinBufSlot& buffer, VARTYPE type) {
  const bool isUntyped = buffer.oleType == kNoOleType;
  if (isUntyped && !IsByteArray(type)) return Fail(bds, Message::BufferWithoutOleType);
  if (isUntyped || buffer.oleType == kOleBytes) {
    const bool goesIn = isUntyped || (buffer.oleDirection & BinBufSlot::kOleIn);
    return MakeByteArray(bds, type == (VT_ARRAY | VT_I1) ? VT_I1 : VT_UI1, buffer.eod, goesIn ? buffer.bytes : nullptr);
  }
  if (buffer.oleType > kLastOleType) return Fail(bds, Message::UnsupportedOleType);
  return buffer.oleType < kOleBytes ? TextArgument(bds, buffer) : NumberArgument(bds, buffer);
}

bool ReplaceData(BDS& bds, BinBufSlot& buffer, std::string_view data) {
  if (!EnsureBinBufCapacity(buffer, std::max<int64_t>(std::ssize(data), 1)))
    return Fail(bds, Message::BinaryAllocNoMemory);
  buffer.SetData(data);
  return true;
}

bool WriteBackText(BDS& bds, BinBufSlot& buffer, const VARIANT& answer) {
  const bool isNothing = answer.vt == VT_EMPTY || answer.vt == VT_NULL || answer.vt == VT_ERROR;
  if (!isNothing && answer.vt != VT_BSTR) return Fail(bds, Message::ComTypeMismatch);
  std::ranges::fill(buffer.Whole(), '\0');
  return isNothing || ReplaceData(bds, buffer, Narrow(bds, UpToTerminator(BstrText(answer.bstrVal))));
}

bool WriteBackBytes(BDS& bds, BinBufSlot& buffer, const Value& answer) {
  if (!IsByteArray(PlainVariant(answer).vt)) return Fail(bds, Message::ComTypeMismatch);
  const auto shape = ShapeOf(bds, answer);
  if (!shape || !ReplaceData(bds, buffer, shape->Bytes())) return false;
  if (shape->count == 0) buffer.bytes[0] = '\0';
  return true;
}

// ---- BinaryAllocArray ----

bool IsNumericType(VARTYPE type) {
  return VarTypeSize(type) != 0 && type <= VT_UINT && type != VT_BSTR && type != VT_VARIANT && !IsInterfaceType(type);
}

std::optional<std::string> SafeArrayBytes(BDS& bds, const Value& value) {
  if (!IsNumericType(PlainVariant(value).vt & VT_TYPEMASK)) return Fail(bds, Message::ElementTypeNotNumeric);
  const auto shape = ShapeOf(bds, value);
  if (!shape) return std::nullopt;
  if (shape->count == 0) return Fail(bds, Message::ArrayIsEmpty);
  if (shape->dimensions > 1) return Fail(bds, Message::SubscriptCount);
  return std::string(shape->Bytes());
}

std::optional<std::string> ScriptArrayBytes(BDS& bds, const ArrayBlock& array) {
  if (array.dimensions > 1) return Fail(bds, Message::SubscriptCount);
  if (array.cellCount == 0) return Fail(bds, Message::ArrayIsEmpty);
  const ValueCell& first = array.cells[0];
  const uint32_t form = Is(first, ORN_INT) ? ORN_INT : Is(first, ORN_FLOAT) ? ORN_FLOAT : ORN_VARIANT;
  const auto numberIn = [form](const ValueCell& cell) {
    if (form == ORN_VARIANT) return PlainVariant(cell);
    return form == ORN_INT ? VariantView(VT_I4, &cell.integer) : VariantView(VT_R8, &cell.real);
  };
  const VARTYPE type = numberIn(first).vt;
  if (!IsNumericType(type)) return Fail(bds, Message::ElementTypeNotNumeric);

  std::string bytes;
  for (const ValueCell& cell : Cells(array)) {
    VARIANT number = numberIn(cell);
    if (!Is(cell, form) || number.vt != type) return Fail(bds, Message::ElementTypesDiffer);
    bytes.append(static_cast<char*>(VariantDataPointer(number, type)), VarTypeSize(type));
  }
  return bytes;
}

void BinaryAllocArray(Call& call) {
  BDS& bds = call.bds;
  const Value& array = call.Arg(1);
  if (!Is(array, ORN_ARRAY) && !HoldsSafeArray(array)) return call.Fail(Message::ParameterNotArray);
  const auto bytes = Is(array, ORN_ARRAY) ? ScriptArrayBytes(bds, ArrayOf(array)) : SafeArrayBytes(bds, array);
  if (!bytes) return;
  if (bytes->size() > INT_MAX) return call.Fail(Message::BinaryAllocNoMemory);
  const auto handle = BinaryAlloc(bds, static_cast<int>(bytes->size()));
  if (!handle) return;
  FindBinBuf(bds, *handle)->SetData(*bytes);
  call.Result().SetInt(*handle, ORN_BINBUF);
}

const BuiltinGroup kBufferBuiltins = {{Keyword::BinaryAllocArray, BinaryAllocArray}};

}  // namespace

bool BinBufToVariant(BDS& bds, Value& value, VARTYPE type) {
  BinBufSlot* buffer = CheckBinBufHandle(bds, value.integer);
  const auto variant = buffer ? BufferArgument(bds, *buffer, type) : std::nullopt;
  if (!variant) return false;
  value.variant = *variant;
  value.flags |= ORN_VARIANT;
  return true;
}

bool WriteBackBinBuf(BDS& bds, const Value& value) {
  BinBufSlot* buffer = FindBinBuf(bds, value.integer);
  if (!buffer || !(buffer->oleDirection & BinBufSlot::kOleOut)) return true;
  if (buffer->oleType == kNoOleType || buffer->oleType > kLastOleType) return true;
  VARIANT answer = PlainVariant(value);
  if (buffer->oleType < kOleBytes) return WriteBackText(bds, *buffer, answer);
  if (buffer->oleType == kOleBytes) return WriteBackBytes(bds, *buffer, value);
  const VARTYPE type = kOleNumberTypes[buffer->oleType - kFirstOleNumber];
  return ReplaceData(bds, *buffer, {static_cast<char*>(VariantDataPointer(answer, type)), VarTypeSize(type)});
}

bool PassesAsByteArray(BDS& bds, int handle) {
  const BinBufSlot* buffer = FindBinBuf(bds, handle);
  return buffer && buffer->oleType == kOleBytes && (buffer->oleDirection & BinBufSlot::kOleIn);
}
