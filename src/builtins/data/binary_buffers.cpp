#include "builtins/data/binary_buffers.h"

#include <climits>
#include <cstring>

#include "core/diagnostics/statistics.h"
#include "core/language/call.h"
#include "core/values/variables.h"

namespace {

struct BinBufTable : AreaState {
  std::array<BinBufSlot, kMaxBinBufs> slots;
};

bool GiveBlock(BinBufSlot& buffer, int64_t size) {
  if (size < 0 || size > INT_MAX) return false;
  // A moveable block of no bytes cannot be locked.
  UniqueGlobal block(GlobalAlloc(GHND, std::max<int64_t>(size, 1)));
  auto* bytes = static_cast<char*>(block ? GlobalLock(block.Get()) : nullptr);
  if (!bytes) return false;
  std::ranges::copy(buffer.Whole(), bytes);
  buffer.block = std::move(block);
  buffer.bytes = bytes;
  buffer.size = static_cast<int>(size);
  return true;
}

void Alloc(Call& call) {
  if (const auto handle = BinaryAlloc(call.bds, call.Int(1))) call.Result().SetInt(*handle, ORN_BINBUF);
}

void Free(Call& call) { BinaryFree(call.bds, call.Int(1)); }

void BinaryBufInfo(Call& call) {
  enum Request { kIsBuffer = -1, kSize, kAddress, kEod };
  const BinBufSlot* buffer = Is(call.Arg(1), ORN_BINBUF) ? FindBinBuf(call.bds, call.Int(1)) : nullptr;
  const int request = call.Int(2);
  if (request == kIsBuffer) return call.Return(buffer != nullptr);
  if (!buffer) return call.Fail(Message::BadBinaryHandle);
  if (request == kSize) return call.Return(buffer->size);
  if (request == kAddress) return call.Return(reinterpret_cast<uintptr_t>(buffer->bytes));
  if (request == kEod) return call.Return(buffer->eod);
  call.Fail(Message::InvalidRequestNumber);
}

void BinaryEodGet(Call& call) {
  if (const BinBufSlot* buffer = CheckBinBufHandle(call.bds, call.Int(1))) call.Return(buffer->eod);
}

void BinaryEodSet(Call& call) {
  BinBufSlot* buffer = CheckBinBufHandle(call.bds, call.Int(1));
  const int eod = call.Int(2);
  if (!buffer) return;
  if (eod > buffer->size) return call.Fail(Message::BinaryEodBeyondBuffer);
  if (eod < 0) return call.Fail(Message::BinaryInvalidOffset);
  call.Return(std::exchange(buffer->eod, eod));
}

// The code is the direction times 100 plus the type.
void BinaryOleType(Call& call) {
  constexpr int kLastType = 11;
  BinBufSlot* buffer = CheckBinBufHandle(call.bds, call.Int(1));
  if (!buffer) return;
  const int code = call.Int(2);
  const int direction = code / 100;
  const int type = code % 100;
  if (code != 0) {
    if (code < 0 || direction > (BinBufSlot::kOleIn | BinBufSlot::kOleOut)) {
      return call.Fail(Message::BinaryOleTypeInvalidType);
    }
    if (direction == 0) return call.Fail(Message::BinaryOleTypeNoDirection);
    if (type == 0) return call.Fail(Message::BinaryOleTypeNoDataType);
    if (type > kLastType) return call.Fail(Message::BinaryOleTypeInvalidType);
    buffer->oleDirection = direction;
  }
  buffer->oleType = type;
  call.Return(1);
}

const BuiltinGroup kBufferBuiltins = {
    {Keyword::BinaryAlloc, Alloc},         {Keyword::BinaryBufInfo, BinaryBufInfo},
    {Keyword::BinaryEodGet, BinaryEodGet}, {Keyword::BinaryEodSet, BinaryEodSet},
    {Keyword::BinaryFree, Free},           {Keyword::BinaryOleType, BinaryOleType},
};

const StatisticsGroup kBufferStatistics = {
    {Statistic::BinaryBuffers, [](BDS& bds, int) { return CountBinBufsInUse(bds); }}};

}  // namespace

void BinBufSlot::Store(int offset, std::string_view content) {
  if (!content.empty()) std::memmove(bytes + offset, content.data(), content.size());
  RaiseEod(offset + std::ssize(content));
}

void BinBufSlot::SetData(std::string_view content) {
  eod = 0;
  Store(0, content);
}

BinBufSlot* FindBinBuf(BDS& bds, int handle) {
  if (handle < kFirstBinBufHandle || handle >= kFirstBinBufHandle + kMaxBinBufs) return nullptr;
  BinBufSlot& slot = bds.State<BinBufTable>().slots[handle - kFirstBinBufHandle];
  return slot.block ? &slot : nullptr;
}

BinBufSlot* CheckBinBufHandle(BDS& bds, int handle) {
  if (BinBufSlot* buffer = FindBinBuf(bds, handle)) return buffer;
  return Fail(bds, Message::BadBinaryHandle);
}

std::optional<int> BinaryAlloc(BDS& bds, int size) {
  auto& slots = bds.State<BinBufTable>().slots;
  const auto slot = std::ranges::find(slots, nullptr, &BinBufSlot::bytes);
  if (slot == slots.end()) return Fail(bds, Message::TooManyBinaryHandles);
  if (!GiveBlock(*slot, size)) return Fail(bds, Message::BinaryAllocNoMemory);
  return kFirstBinBufHandle + static_cast<int>(slot - slots.begin());
}

bool BinaryFree(BDS& bds, int handle) {
  BinBufSlot* buffer = CheckBinBufHandle(bds, handle);
  if (buffer) *buffer = {};
  return buffer != nullptr;
}

bool EnsureBinBufCapacity(BinBufSlot& buffer, int64_t size) { return size <= buffer.size || GiveBlock(buffer, size); }

int CountBinBufsInUse(BDS& bds) {
  return kMaxBinBufs -
         static_cast<int>(std::ranges::count(bds.State<BinBufTable>().slots, nullptr, &BinBufSlot::bytes));
}

int VarBinBufHandleByName(BDS& bds, std::string_view name) {
  const VariableRecord* variable = FindVariable(bds, name);
  return variable && Is(variable->cell, ORN_BINBUF) ? variable->cell.integer : 0;
}

int CopyToBinaryBuffer(BDS& bds, const void* data, int length, int handle) {
  BinBufSlot* buffer = FindBinBuf(bds, handle);
  if (!buffer || length < 0) return -1;
  if (!data || length == 0) {
    buffer->eod = 0;
    return -1;
  }
  buffer->SetData({static_cast<const char*>(data), static_cast<size_t>(std::min(length, buffer->size))});
  return length <= buffer->size;
}
