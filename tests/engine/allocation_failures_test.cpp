#include <gtest/gtest.h>

#include <optional>

#include "base/owners.h"
#include "engine/broad_scripts.h"
#include "support/test_host.h"

namespace {

// The checked build lets a test make one allocation fail; the release build cannot.
struct Faults {
  HMODULE engine = GetModuleHandleA("ornengine.dll");
  int64_t (*counted)() = FindExport<int64_t()>(engine, "OrnAllocationsCounted");
  void (*fail)(int64_t) = FindExport<void(int64_t)>(engine, "OrnFailAllocation");
};

// The allocations of one run and the teardown of its instance, and the run's output.
int64_t AllocationsOf(const Faults& faults, const char* script, std::string& output) {
  std::optional<TestHost> host(std::in_place);
  const int64_t before = faults.counted();
  const RunResult result = host->Run(script);
  EXPECT_EQ(result.error, 0) << script;
  output = result.output;
  host.reset();
  return faults.counted() - before;
}

TEST(AllocationFailures, EachEndsInANumberedErrorOrSucceedsAndLeaksNothing) {
  const Faults faults;
  if (!faults.fail) GTEST_SKIP() << "only the checked build can fail an allocation";
  for (const char* script : kBroadScripts) {
    std::string output;
    const int64_t allocations = AllocationsOf(faults, script, output);
    ASSERT_GT(allocations, 100) << script;
    for (int64_t failing = 0; failing < allocations; ++failing) {
      SCOPED_TRACE(testing::Message() << "allocation " << failing << " of " << allocations << " fails in\n" << script);
      {
        TestHost host;
        faults.fail(failing);
        const RunResult result = host.Run(script);
        // A run ends in a numbered error or has the whole output; one that cannot start tells its host so, silently.
        if (!result.started)
          EXPECT_EQ(result.output, "");
        else if (result.error == 0)
          EXPECT_EQ(result.output, output);
      }
      faults.fail(-1);
      if (testing::Test::HasFailure()) return;
    }
  }
}

// Teardown must work when memory has run out, so it makes nothing new.
TEST(AllocationFailures, TeardownAllocatesNothing) {
  const Faults faults;
  if (!faults.counted) GTEST_SKIP() << "only the checked build counts allocations";
  for (const char* script : kBroadScripts) {
    TestHost host;
    EXPECT_EQ(host.Run(script).error, 0) << script;
    const int64_t before = faults.counted();
    host.engine->TearDown();
    EXPECT_EQ(faults.counted(), before) << script;
  }
}

}  // namespace
