#include "base/random.h"

#include <windows.h>

#include <algorithm>
#include <ctime>

namespace {

uint32_t state = 1;

}  // namespace

void SeedRandom(uint32_t seed) { state = seed; }

void SeedRandomFromClock() {
  // 1 would repeat the sequence of a generator that was never seeded.
  do {
    state = static_cast<uint32_t>(std::time(nullptr) % std::max<DWORD>(GetTickCount(), 1));
  } while (state == 1);
}

uint32_t NextRandom() {
  state = state * 214013 + 2531011;
  return (state >> 16) & 0x7FFF;
}
