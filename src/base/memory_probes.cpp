#include "base/memory_probes.h"

#include <windows.h>

#include <cstdint>

namespace {

constexpr DWORD kWritable = PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
constexpr DWORD kReadable = kWritable | PAGE_READONLY | PAGE_EXECUTE_READ;

// Asks the memory manager, because touching the range could consume another thread's guard page.
bool Allows(const void* address, size_t bytes, DWORD protections) {
  uintptr_t at = reinterpret_cast<uintptr_t>(address);
  const uintptr_t end = at + bytes;
  if (end < at) return false;
  while (at < end) {
    MEMORY_BASIC_INFORMATION region;
    if (!VirtualQuery(reinterpret_cast<const void*>(at), &region, sizeof region)) return false;
    if (region.State != MEM_COMMIT || !(region.Protect & protections) || (region.Protect & PAGE_GUARD)) return false;
    at = reinterpret_cast<uintptr_t>(region.BaseAddress) + region.RegionSize;
  }
  return true;
}

}  // namespace

bool SafeIsBadReadPtr(const void* address, size_t bytes) { return !Allows(address, bytes, kReadable); }
bool SafeIsBadWritePtr(const void* address, size_t bytes) { return !Allows(address, bytes, kWritable); }
