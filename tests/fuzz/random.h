// The one source of chance for a case: every choice comes from its seed and index, so a case is made again from them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Random {
 public:
  Random(uint64_t seed, uint64_t index) : state_(seed * 0x9E3779B97F4A7C15 ^ (index + 1) * 0xD1B54A32D192ED03) {
    Next();
  }

  uint64_t Next() {
    uint64_t z = state_ += 0x9E3779B97F4A7C15;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
    return z ^ (z >> 31);
  }
  // From 0 to `limit` - 1; 0 when `limit` is 0.
  size_t Below(size_t limit) { return limit == 0 ? 0 : Next() % limit; }
  size_t Between(size_t low, size_t high) { return low + Below(high - low + 1); }
  bool OneIn(size_t chances) { return Below(chances) == 0; }

  template <class Item>
  const Item& Pick(const std::vector<Item>& items) {
    return items[Below(items.size())];
  }
  template <class Item, size_t N>
  const Item& Pick(const Item (&items)[N]) {
    return items[Below(N)];
  }

 private:
  uint64_t state_;
};
