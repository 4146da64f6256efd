// In the checked build every C++ allocation of the engine is counted, so that tests can find leaks, and validated when
// it is freed, which finds writes past its end. A test can also make one of them fail.
#ifdef ORN_CHECKED

#include <windows.h>

#include <malloc.h>

#include <atomic>
#include <new>

#include "base/allocation_faults.h"

namespace {

std::atomic<int64_t> liveAllocations;

}  // namespace

extern "C" __declspec(dllexport) int64_t OrnLiveAllocations() { return liveAllocations; }
extern "C" __declspec(dllexport) int64_t OrnAllocationsCounted() { return AllocationsCounted(); }
extern "C" __declspec(dllexport) void OrnFailAllocation(int64_t later) { FailAllocation(later); }

void* operator new(size_t bytes) {
  if (AllocationFails()) throw std::bad_alloc();
  void* memory = malloc(bytes);
  if (!memory) throw std::bad_alloc();
  ++liveAllocations;
  return memory;
}

void operator delete(void* memory) noexcept {
  if (!memory) return;
  const DWORD lastError = GetLastError();
  if (!HeapValidate(reinterpret_cast<HANDLE>(_get_heap_handle()), 0, memory)) __builtin_trap();
  --liveAllocations;
  free(memory);
  SetLastError(lastError);
}

void operator delete(void* memory, size_t) noexcept { operator delete(memory); }

#endif
