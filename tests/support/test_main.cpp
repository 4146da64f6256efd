#include <gtest/gtest.h>

#include <optional>

#include "support/sandbox.h"
#include "support/test_host.h"

namespace {

// Every test starts in an empty folder of its own.
class FolderPerTest : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { folder_.emplace(); }
  void OnTestEnd(const testing::TestInfo&) override { folder_.reset(); }

  std::optional<ScratchFolder> folder_;
};

}  // namespace

int main(int count, char** arguments) {
  ProtectTestProcess();
  TestHost::onLeak = [](const std::string& what) { ADD_FAILURE() << what; };
  testing::InitGoogleTest(&count, arguments);
  testing::UnitTest::GetInstance()->listeners().Append(new FolderPerTest);
  return RUN_ALL_TESTS();
}
