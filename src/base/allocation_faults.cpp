#include "base/allocation_faults.h"

#ifdef ORN_CHECKED

#include <atomic>

namespace {

std::atomic<int64_t> counted;
std::atomic<int64_t> failing{-1};

}  // namespace

bool AllocationFails() { return counted++ == failing; }

void FailAllocation(int64_t later) { failing = later < 0 ? -1 : counted + later; }

int64_t AllocationsCounted() { return counted; }

#endif
