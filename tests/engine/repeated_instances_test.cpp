#include <windows.h>

#include <gtest/gtest.h>

#include "base/owners.h"
#include "engine/broad_scripts.h"
#include "support/test_host.h"

namespace {

// Wine counts neither the handles nor the private memory of a process, so the test counts them itself.
struct Usage {
  int64_t committedBytes = 0;  // private memory, of the heaps and of everything else
  int64_t handles = 0;
  int64_t windows = 0;  // top-level and message-only ones of this process
};

int64_t CommittedBytes() {
  int64_t bytes = 0;
  MEMORY_BASIC_INFORMATION region;
  for (uintptr_t at = 0; VirtualQuery(reinterpret_cast<void*>(at), &region, sizeof region); at += region.RegionSize) {
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) bytes += static_cast<int64_t>(region.RegionSize);
  }
  return bytes;
}

// Handles are multiples of four, and a process holds far fewer than this.
int64_t Handles() {
  int64_t count = 0;
  DWORD flags;
  for (uintptr_t value = 4; value < 0x40000; value += 4) {
    count += GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags) != 0;
  }
  return count;
}

int64_t Windows() {
  int64_t count = 0;
  for (HWND parent : {HWND{}, HWND_MESSAGE}) {
    for (HWND window = nullptr; (window = FindWindowExW(parent, window, nullptr, nullptr));) {
      DWORD process = 0;
      GetWindowThreadProcessId(window, &process);
      count += process == GetCurrentProcessId();
    }
  }
  return count;
}

Usage Measure() { return {CommittedBytes(), Handles(), Windows()}; }

// One cycle: an instance is made, runs one of the scripts and is torn down.
void Cycles(int count) {
  for (int cycle = 0; cycle < count; ++cycle) {
    TestHost host;
    const char* script = kBroadScripts[cycle % std::size(kBroadScripts)];
    ASSERT_EQ(host.Run(script).error, 0) << script;
  }
}

TEST(RepeatedInstances, LeaveMemoryAndHandleCountsFlat) {
  // The checked build's own tests see every allocation already; this one is about time.
  if (FindExport<int64_t()>(GetModuleHandleA("ornengine.dll"), "OrnLiveAllocations")) GTEST_SKIP();
  // The first cycles fill caches of the system's own: classes, COM, the heap's free lists.
  Cycles(100);
  const Usage start = Measure();
  {
    const TestHost host;
    ASSERT_GT(Windows(), start.windows) << "the windows of an instance are not counted";
  }
  Cycles(1000);
  const Usage end = Measure();
  std::printf("committed %lld to %lld bytes, %lld to %lld handles, %lld to %lld windows\n", start.committedBytes,
              end.committedBytes, start.handles, end.handles, start.windows, end.windows);
  EXPECT_LE(end.handles, start.handles);
  EXPECT_LE(end.windows, start.windows);
  EXPECT_LE(end.committedBytes, start.committedBytes + (1 << 20));
}

}  // namespace
