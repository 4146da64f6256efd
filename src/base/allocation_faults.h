#pragma once

#include <cstdint>

// In the checked build a test can make one allocation of the engine fail, to show that every such failure ends in an
// error and leaks nothing. C++ allocations and texts of the string heap count alike.
#ifdef ORN_CHECKED
// Counts one allocation; true for the one that is to fail.
bool AllocationFails();
// Makes the allocation that comes `later` allocations from now fail (0 is the next one); a negative number fails none.
void FailAllocation(int64_t later);
int64_t AllocationsCounted();
#else
constexpr bool AllocationFails() { return false; }
#endif
