// The boxes and dialogs that tell a script's author what is going on, driven as a user would.
#include <gtest/gtest.h>

#include "support/dialog_driver.h"
#include "support/test_host.h"

namespace {

TEST(Boxes, MessageCutsAVeryLongText) {
  TestHost host;
  host.ShowDialogs();
  const DialogDriver user([](DialogDriver& screen) {
    const DrivenDialog box = screen.Await("Long");
    EXPECT_EQ(box.Text(DrivenDialog::kMessageBoxText), std::string(20000, 'x') + "...");
    box.Close(IDOK);
  });
  EXPECT_EQ(host.Transcript("x = 'xxxxx'\nFor i = 1 To 12\nx = x : x\nNext\nEcho(Message('Long', x))"), "1\n");
}

}  // namespace
