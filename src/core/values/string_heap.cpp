// Hosts and extenders see this layout. Every field is a 64-bit word:
//
//   block in use:  tag, size, payload ..., tag
//   free block:    tag, size, next, previous, ..., size, tag
//
// The header at offset 0 looks like a free block's start and is the sentinel of the circular free list. One tag
// behind the last block marks the end.
#include "core/values/string_heap.h"

#include <climits>
#include <new>

#include "base/allocation_faults.h"
#include "base/number_text.h"
#include "core/diagnostics/boxes.h"
#include "core/diagnostics/message_texts.h"

namespace {

constexpr uint64_t kUsedTag = 0x38373635;
constexpr uint64_t kFreeTag = 0x54535251;

constexpr uint64_t kWord = 8;
constexpr uint64_t kSize = 8;
constexpr uint64_t kPayload = 16;
constexpr uint64_t kNext = 16;
constexpr uint64_t kPrevious = 24;
// The tag and size in front of the payload and the tag behind it.
constexpr uint64_t kOverhead = 24;
// A free block needs 48 bytes for its six words, so no smaller rest may be split off.
constexpr uint64_t kSmallestBlock = 52;

constexpr uint64_t kRover = 56;  // the free block behind which the next search starts
constexpr uint64_t kFirstBlock = 80;
constexpr uint64_t kUnusedTail = 28;
constexpr uint64_t kGrowthStep = 0x8000;

// Scripts count characters in 32-bit integers.
constexpr uint64_t kLargestRequest = INT_MAX;

constexpr bool IsTag(uint64_t word) { return word == kUsedTag || word == kFreeTag; }

}  // namespace

bool StringHeap::Format(char* base, uint64_t committedBytes, HeapRecord* record) {
  if (committedBytes < kFirstBlock + kSmallestBlock + kUnusedTail) return false;
  base_ = base;
  record_ = record ? record : &ownRecord_;
  ownRecord_.committedBytes = committedBytes;
  // The offset of the end tag, which takes the first 8 bytes of the tail.
  end_ = committedBytes - kUnusedTail;

  // The sentinel's next and previous both name the first block. The used tag in the last word
  // stands directly in front of that block, so Release never merges it with the header.
  const uint64_t header[] = {kUsedTag, 0, kFirstBlock, kFirstBlock, kUsedTag, kUsedTag, 0, kFirstBlock, 0, kUsedTag};
  static_assert(sizeof header == kFirstBlock);
  std::memcpy(base_, header, sizeof header);
  Mark(kFirstBlock, end_ - kFirstBlock, kFreeTag);
  SetWord(kFirstBlock + kNext, 0);
  SetWord(kFirstBlock + kPrevious, 0);
  // A used tag here keeps Release from merging past the end.
  SetWord(end_, kUsedTag);
  return true;
}

uint64_t StringHeap::Allocate(uint64_t bytes) {
  if (bytes > kLargestRequest || !base_ || AllocationFails()) return 0;
  // Rounded up to a multiple of 4: 100 bytes need a block of 124, while 10 bytes get the smallest
  // block.
  const uint64_t size = std::max((bytes + kOverhead + 3) & ~uint64_t{3}, kSmallestBlock);
  if (const uint64_t block = FindFreeBlock(size)) return Take(block, size) + kPayload;
  // Grow leaves its block first in the list, so no second search is needed.
  return Grow(size) ? Take(Word(kNext), size) + kPayload : 0;
}

void StringHeap::Free(uint64_t offset) {
  if (offset == 0) return;
  if (LongText* known = FindLong(offset)) {
    // Other holders still need the text, so only the count goes down.
    if (--known->holders > 0) return;
    longTexts_.erase(offset);
  }
  Release(offset - kPayload);
}

std::optional<std::string_view> StringHeap::CheckedText(uint64_t offset) const {
  if (offset < kFirstBlock + kPayload || offset >= end_ || Word(offset - kPayload) != kUsedTag) return std::nullopt;
  const uint64_t size = BlockSizeOf(offset);
  // The first test keeps the subtraction below from wrapping, the second keeps the payload within
  // committed memory.
  if (size < kOverhead || size - kPayload > CommittedBytes() - offset) return std::nullopt;
  return UpToTerminator<char>({Address(offset), size - kOverhead});
}

// Searches from behind the rover to the end of the list, then once more from the sentinel, where
// offset 0 stands for both the sentinel and the end. In a fresh heap the first pass finds nothing,
// because the rover is the only free block, and the second finds that block.
uint64_t StringHeap::FindFreeBlock(uint64_t size) {
  for (int pass = 0; pass < 2; ++pass) {
    while (const uint64_t block = Word(Word(kRover) + kNext)) {
      if (Word(block + kSize) >= size) return block;
      SetWord(kRover, block);
    }
    SetWord(kRover, 0);
  }
  return 0;
}

// Hands out the tail of a free block, so that the rest keeps its place in the list.
uint64_t StringHeap::Take(uint64_t block, uint64_t size) {
  // Taking 60 from a free block of 200 leaves 140 free and returns the block at 140. Taking 60
  // from 100 would leave only 40, so the whole block is handed out.
  const uint64_t rest = Word(block + kSize) - size;
  if (rest < kSmallestBlock) {
    Unlink(block);
    Mark(block, size + rest, kUsedTag);
    return block;
  }
  Mark(block, rest, kFreeTag);
  Mark(block + rest, size, kUsedTag);
  return block + rest;
}

// Leaves a block of at least this size at the front of the free list.
bool StringHeap::Grow(uint64_t size) {
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  const uint64_t page = system.dwPageSize;
  // The record may show less than the heap already covers, so the larger figure counts.
  const uint64_t committed = std::max(record_->committedBytes, end_ + kUnusedTail);
  const uint64_t total = (committed + size + kGrowthStep + page - 1) / page * page;

  // Starts at the page that holds the end tag; committing pages again leaves their contents alone.
  const uint64_t inUse = end_ / page * page;
  if (!VirtualAlloc(base_ + inUse, total - inUse, MEM_COMMIT, PAGE_READWRITE)) {
    const DWORD reason = GetLastError();
    // Running out of memory shows no box here; the caller learns of it from the false result.
    if (reason != ERROR_NOT_ENOUGH_MEMORY) {
      EngineMessageBox(bds_, GetFocus(), IntToText(reason), "VMalloc error - VirtualAlloc failed");
    }
    return false;
  }
  record_->committedBytes = total;
  record_->committedStart = base_;

  const uint64_t block = end_;
  end_ += size + kGrowthStep - kOverhead;
  // The new space is dressed up as a used block, starting where the end tag was, so that Release
  // can merge it with a free block in front. The new end tag must be there first, as Release
  // checks it.
  Mark(block, end_ - block, kUsedTag);
  SetWord(end_, kUsedTag);
  Release(block);
  // Release changes nothing when it finds damage, and the closing tag then still says used.
  return Word(end_ - kWord) == kFreeTag;
}

void StringHeap::Release(uint64_t block) {
  uint64_t size = Word(block + kSize);
  const uint64_t before = Word(block - kWord);
  // A size that reaches past the end yields 0, which is no tag and so counts as damage.
  const uint64_t after = size <= end_ - block ? Word(block + size) : 0;
  if (!IsTag(before) || !IsTag(after)) return ReportDamage(!IsTag(before));

  if (after == kFreeTag) {
    Unlink(block + size);
    size += Word(block + size + kSize);
  }
  if (before == kFreeTag) {
    // A free block repeats its size in front of its closing tag, which leads back to its start.
    const uint64_t sizeBefore = Word(block - 2 * kWord);
    block -= sizeBefore;
    size += sizeBefore;
    Unlink(block);
  }

  Mark(block, size, kFreeTag);
  // Read only now, since unlinking the neighbours may have changed the front of the list. When the
  // list is empty this is 0, and the sentinel's own previous link gets set below.
  const uint64_t first = Word(kNext);
  SetWord(block + kNext, first);
  SetWord(block + kPrevious, 0);
  SetWord(first + kPrevious, block);
  SetWord(kNext, block);
}

[[gnu::noinline]] void StringHeap::ReportDamage(bool inFront) {
  const Message damage = inFront ? Message::HeapTagBefore : Message::HeapTagAfter;
  EngineMessageBox(bds_, GetFocus(), MessageText(damage), MessageText(Message::HeapErrorTitle));
}

void StringHeap::Unlink(uint64_t block) {
  const uint64_t next = Word(block + kNext);
  const uint64_t previous = Word(block + kPrevious);
  SetWord(previous + kNext, next);
  SetWord(next + kPrevious, previous);
  // The rover must stay on a block in the free list; 0 sends it back to the sentinel.
  if (Word(kRover) == block) SetWord(kRover, 0);
}

// Leaves the list links alone, which lets Take shrink a free block without relinking it.
void StringHeap::Mark(uint64_t block, uint64_t size, uint64_t tag) {
  SetWord(block, tag);
  SetWord(block + kSize, size);
  if (tag == kFreeTag) SetWord(block + size - 2 * kWord, size);
  SetWord(block + size - kWord, tag);
}

template <class Char>
uint64_t StringHeap::StoreJoined(TextView<Char> head, TextView<Char> tail, uint64_t spareBytes) {
  const uint64_t bytes = (head.size() + tail.size()) * sizeof(Char);
  uint64_t offset = Allocate(bytes + sizeof(Char) + spareBytes);
  if (offset == 0) throw std::bad_alloc();
  // Covers a throw from the insert below. On success the exchange sets the offset to 0, which Free
  // ignores.
  const Finally freeOnThrow([&] { Free(offset); });
  *std::ranges::copy(tail, std::ranges::copy(head, reinterpret_cast<Char*>(Address(offset))).out).out = Char{};
  if (bytes >= kLongTextBytes) longTexts_.insert({offset, {bytes, 1}});
  return std::exchange(offset, 0);
}

template <class Char>
uint64_t StringHeap::Store(TextView<Char> text) {
  return StoreJoined<Char>(UpToTerminator(text), {}, 0);
}

// Short texts are copied; a long one gains a holder and keeps its offset.
template <class Char>
uint64_t StringHeap::Duplicate(uint64_t offset) {
  LongText* known = FindLong(offset);
  if (!known) return StoreJoined<Char>(View<Char>(offset), {}, 0);
  ++known->holders;
  return offset;
}

template <class Char>
uint64_t StringHeap::Append(uint64_t offset, TextView<Char> tail) {
  uint64_t spareBytes = 0;
  // Only a sole holder may extend the text in place, or the other holders would see it change.
  if (LongText* known = FindLong(offset); known && known->holders == 1) {
    const uint64_t bytes = known->bytes + tail.size() * sizeof(Char);
    if (bytes + sizeof(Char) + kOverhead <= BlockSizeOf(offset)) {
      *std::ranges::copy(tail, reinterpret_cast<Char*>(Address(offset + known->bytes))).out = Char{};
      known->bytes = bytes;
      return offset;
    }
    // A text that has grown tends to grow again.
    if (bytes < kLargestRequest / 2) spareBytes = bytes / 2;
  }
  // The old text is both source and fallback: blocks never move, so its view outlasts the
  // allocation, and if that throws the caller still has its hold.
  const uint64_t joined = StoreJoined<Char>(View<Char>(offset), tail, spareBytes);
  Free(offset);
  return joined;
}

// The templates are defined only in this file, so these are the forms that other files can link
// to.
template uint64_t StringHeap::Store(std::string_view);
template uint64_t StringHeap::Store(std::wstring_view);
template uint64_t StringHeap::Duplicate<char>(uint64_t);
template uint64_t StringHeap::Duplicate<wchar_t>(uint64_t);
template uint64_t StringHeap::Append(uint64_t, std::string_view);
template uint64_t StringHeap::Append(uint64_t, std::wstring_view);
