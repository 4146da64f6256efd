#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <unordered_map>

#include "base/text.h"
#include "orn/orn.h"

// The heap of script texts: first fit with boundary tags, inside an address range that the host has reserved. Blocks
// are named by their offset from the base, 0 being none, and never move.
//
// Long texts are shared rather than copied and remember their length, so that reading a variable costs the same
// whatever its size. Nothing may therefore write into a stored text.
class StringHeap {
 public:
  explicit StringHeap(BDS& bds) : bds_(bds) {}

  // Lays out an empty heap over the committed start of the range; false when that is too small.
  bool Format(char* base, uint64_t committedBytes, HeapRecord* record);
  bool IsAttached() const { return base_ != nullptr; }
  char* Address(uint64_t offset) const { return base_ + offset; }
  uint64_t CommittedBytes() const { return record_->committedBytes; }

  // A block with room for `bytes`; 0 when the heap cannot grow.
  uint64_t Allocate(uint64_t bytes);
  // Gives up one hold on a block.
  void Free(uint64_t offset);

  // The following throw std::bad_alloc when the heap is full. A text ends at its first zero.
  template <class Char>
  uint64_t Store(TextView<Char> text);
  // Another hold on the same text.
  template <class Char>
  uint64_t Duplicate(uint64_t offset);
  // Trades the hold on a text for one on that text with `tail` behind it.
  template <class Char>
  uint64_t Append(uint64_t offset, TextView<Char> tail);

  template <class Char>
  CText<Char> View(uint64_t offset) const {
    if (offset == 0) return {};
    const auto* text = reinterpret_cast<const Char*>(Address(offset));
    if (const LongText* known = FindLong(offset)) return {text, known->bytes / sizeof(Char)};
    return text;
  }

  // The 8-bit text at an offset that came from outside; nothing unless a block in use starts there.
  std::optional<std::string_view> CheckedText(uint64_t offset) const;

  bool IsShared(uint64_t offset) const {
    const LongText* known = FindLong(offset);
    return known && known->holders > 1;
  }

 private:
  struct LongText {
    uint64_t bytes;
    uint32_t holders;
  };

  static constexpr uint64_t kLongTextBytes = 256;

  // Blocks are only 4-byte aligned.
  uint64_t Word(uint64_t at) const {
    uint64_t word;
    std::memcpy(&word, base_ + at, sizeof word);
    return word;
  }
  void SetWord(uint64_t at, uint64_t word) { std::memcpy(base_ + at, &word, sizeof word); }

  uint64_t BlockSizeOf(uint64_t offset) const { return Word(offset - sizeof(uint64_t)); }
  LongText* FindLong(uint64_t offset) const {
    if (offset == 0 || BlockSizeOf(offset) < kLongTextBytes) return nullptr;
    const auto found = longTexts_.find(offset);
    return found == longTexts_.end() ? nullptr : &found->second;
  }

  template <class Char>
  uint64_t StoreJoined(TextView<Char> head, TextView<Char> tail, uint64_t spareBytes);
  uint64_t FindFreeBlock(uint64_t size);
  uint64_t Take(uint64_t block, uint64_t size);
  bool Grow(uint64_t size);
  void Release(uint64_t block);
  void ReportDamage(bool inFront);
  void Unlink(uint64_t block);
  void Mark(uint64_t block, uint64_t size, uint64_t tag);

  BDS& bds_;
  char* base_ = nullptr;
  uint64_t end_ = 0;
  HeapRecord ownRecord_{};  // for a host that keeps none
  HeapRecord* record_ = &ownRecord_;
  mutable std::unordered_map<uint64_t, LongText> longTexts_;
};
