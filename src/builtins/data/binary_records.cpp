// A binary buffer as a table of fixed-size records: hashing and sorting. Both use the whole buffer, not only its data.
#include <bit>
#include <cstring>
#include <vector>

#include "builtins/data/binary_buffers.h"
#include "core/language/call.h"

namespace {

struct RecordTable {
  BinBufSlot& buffer;
  size_t recordSize, keyOffset, keySize;

  size_t Count() const { return buffer.size / recordSize; }
  char* Record(size_t index) const { return buffer.bytes + index * recordSize; }
  std::string_view Key(size_t index) const { return {Record(index) + keyOffset, keySize}; }
};

std::optional<RecordTable> ReadTable(const Call& call, int64_t keySize) {
  BinBufSlot* buffer = CheckBinBufHandle(call.bds, call.Int(1));
  const int recordSize = call.Int(2);
  const int keyOffset = call.Int(3);
  if (!buffer) return std::nullopt;
  if (recordSize <= 0) return Fail(call.bds, Message::BinaryHashInvalidRecordSize);
  if (keyOffset < 0) return Fail(call.bds, Message::BinaryHashInvalidKeyOffset);
  if (keySize <= 0) return Fail(call.bds, Message::BinaryHashInvalidKeySize);
  if (keyOffset + keySize > recordSize) return Fail(call.bds, Message::BinaryHashKeyBeyondRecord);
  if (recordSize > buffer->size) return Fail(call.bds, Message::BinaryHashRecordTooLarge);
  return RecordTable{*buffer, size_t(recordSize), size_t(keyOffset), size_t(keySize)};
}

// ---- Hashing ----

// Tables that scripts have stored in files depend on this: it heeds case, although keys are compared without.
size_t BinaryHashKey(std::string_view key, size_t modulus) {
  uint32_t hash = 0;
  for (const signed char c : key) hash = 2 * hash + c;
  return modulus == 0 ? 0 : hash % modulus;
}

void BinaryHashRec(Call& call) {
  const auto table = ReadTable(call, call.Int(4));
  const auto key = call.Text<char>(5);
  if (!table) return;
  if (key.empty()) return call.Fail(Message::BinaryHashKeyMissing);
  if (key.size() > table->keySize) return call.Fail(Message::BinaryHashKeyTooLong);

  const size_t start = BinaryHashKey(key, table->Count() - 1);
  for (size_t probe = 0; probe < table->Count(); ++probe) {
    const size_t index = (start + probe) % table->Count();
    const std::string stored(UpToTerminator(table->Key(index)));
    if (stored.empty()) {
      std::copy_n(key.c_str(), std::min(key.size() + 1, table->keySize), table->Record(index) + table->keyOffset);
    } else if (CompareByLocale(CText<char>(stored), key, Case::Ignore) != 0) {
      continue;
    }
    table->buffer.eod = table->buffer.size;
    return call.Return(index * table->recordSize);
  }
  call.Fail(Message::BinaryHashTableFull);
}

// ---- Sorting ----

template <class Key>
struct SortEntry {
  Key key;
  const char* record;
};

int CompareKeys(double a, double b) { return (a > b) - (a < b); }

int CompareKeys(CText<wchar_t> a, CText<wchar_t> b) {
  const int order = CompareByLocale(a, b, Case::Ignore);
  return order != 0 ? order : CompareByLocale(a, b);
}

template <class Entry, class After>
void InsertionSort(std::span<Entry> part, After after) {
  for (size_t next = 1; next < part.size(); ++next) {
    for (size_t i = next; i > 0 && after(part[i - 1], part[i]); --i) std::swap(part[i - 1], part[i]);
  }
}

// Splits a part around the median of three, into the two parts that are still to be sorted.
template <class Entry, class After>
std::pair<std::span<Entry>, std::span<Entry>> Partition(std::span<Entry> part, After after) {
  Entry& pivot = part[0];
  std::swap(pivot, part[part.size() / 2]);
  if (after(part[1], part.back())) std::swap(part[1], part.back());
  if (after(pivot, part.back())) std::swap(pivot, part.back());
  if (after(part[1], pivot)) std::swap(part[1], pivot);

  const size_t last = part.size() - 1;
  for (size_t i = 1, j = last;; std::swap(part[i], part[j])) {
    do ++i;
    while (i < last && after(pivot, part[i]));
    do --j;
    while (j > 0 && after(part[j], pivot));
    if (j < i) {
      if (j > 0) std::swap(pivot, part[j]);
      return {part.first(j), part.subspan(i)};
    }
  }
}

// Scripts see the order in which equal keys end up, so these steps cannot be traded for a library's sort.
template <class Entry, class After>
void SortRecords(std::span<Entry> part, After after) {
  constexpr size_t kLargestForInsertion = 7;
  while (part.size() > kLargestForInsertion) {
    auto [smaller, larger] = Partition(part, after);
    if (smaller.size() > larger.size()) std::swap(smaller, larger);
    SortRecords(smaller, after);
    part = larger;
  }
  InsertionSort(part, after);
}

template <class ReadKey>
void SortTable(const RecordTable& table, int direction, ReadKey readKey) {
  using Entry = SortEntry<decltype(readKey(table.Key(0)))>;
  std::vector<Entry> entries;
  entries.reserve(table.Count());
  for (size_t i = 0; i < table.Count(); ++i) entries.push_back({readKey(table.Key(i)), table.Record(i)});
  SortRecords(std::span(entries),
              [&](const Entry& a, const Entry& b) { return direction * CompareKeys(a.key, b.key) > 0; });

  std::string sorted;
  sorted.reserve(table.Count() * table.recordSize);
  for (const Entry& entry : entries) sorted.append(entry.record, table.recordSize);
  table.buffer.Store(0, sorted);
}

// An unsigned integer of one, two or four bytes, or a float of eight.
double NumberKey(std::string_view bytes) {
  uint64_t bits = 0;
  std::memcpy(&bits, bytes.data(), bytes.size());
  return bytes.size() == sizeof(double) ? std::bit_cast<double>(bits) : static_cast<double>(bits);
}

// Windows compares in 16 bits, and would convert an 8-bit key anew for each comparison.
std::wstring TextKey(std::string_view bytes) { return Widen(UpToTerminator(bytes)); }

// The lowest of the four number flags that is set is also the size of the key.
void BinarySort(Call& call) {
  enum Flags { kNumberKinds = 1 | 2 | 4 | 8, kDescending = 16 };
  const int kinds = call.Int(5) & kNumberKinds;
  const int direction = call.Int(5) & kDescending ? -1 : 1;
  const auto table = ReadTable(call, kinds ? kinds & -kinds : call.Int(4));
  if (!table) return;
  kinds ? SortTable(*table, direction, NumberKey) : SortTable(*table, direction, TextKey);
  call.Return(1);
}

const BuiltinGroup kRecordBuiltins = {
    {Keyword::BinaryHashRec, BinaryHashRec},
    {Keyword::BinarySort, BinarySort},
};

}  // namespace
