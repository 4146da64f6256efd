// Binary buffers: blocks of raw bytes that scripts name by a handle. They last until they are freed or the instance
// ends.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "base/owners.h"
#include "core/bds.h"

constexpr int kFirstBinBufHandle = 987659;
constexpr int kMaxBinBufs = 128;

// A COM call can replace the block by a larger one, and script code can free it: look the slot up again after either.
struct BinBufSlot {
  enum OleDirection { kOleIn = 1, kOleOut = 2 };

  UniqueGlobal block;  // moveable, and locked for as long as it lives
  char* bytes = nullptr;
  int size = 0;
  int eod = 0;      // the end of the data, from 0 to size
  int oleType = 0;  // 0 for none, or 1 to 11
  int oleDirection = 0;

  std::string_view Data() const { return {bytes, static_cast<size_t>(eod)}; }
  std::span<char> Whole() const { return {bytes, static_cast<size_t>(size)}; }
  void RaiseEod(int64_t end) { eod = static_cast<int>(std::max<int64_t>(eod, end)); }
  // Both need room for the bytes. The first adds to the data, the second replaces it.
  void Store(int offset, std::string_view content);
  void SetData(std::string_view content);
};

// Null for a handle that names no buffer. Only the second sets the error word.
BinBufSlot* FindBinBuf(BDS& bds, int handle);
BinBufSlot* CheckBinBufHandle(BDS& bds, int handle);

// The handle of a new buffer of zeros, without data; nothing, with the error word set, on failure.
std::optional<int> BinaryAlloc(BDS& bds, int size);
// False, with the error word set, for a bad handle.
bool BinaryFree(BDS& bds, int handle);
// Makes the buffer at least that large and keeps its bytes. False, with the buffer as it was, when memory fails.
bool EnsureBinBufCapacity(BinBufSlot& buffer, int64_t size);
int CountBinBufsInUse(BDS& bds);

// Stores one byte as the built-in does and gives the byte that was there; nothing, with the error word set, on failure.
std::optional<int> BinaryPoke(BDS& bds, int handle, int offset, int value);

// The handle that a variable of the current level holds, or 0. Sets no error.
int VarBinBufHandleByName(BDS& bds, std::string_view name);
// Replaces the data: 1 when it fitted, 0 when it was cut, -1 for a bad handle or no data. Sets no error.
int CopyToBinaryBuffer(BDS& bds, const void* data, int length, int handle);
