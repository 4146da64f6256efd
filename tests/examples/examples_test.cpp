// The scripts in examples/ do what their comments promise. hello.qxt is run by the console host's test.
#include <windows.h>

#include <gtest/gtest.h>

#include "support/dialog_driver.h"
#include "support/sandbox.h"
#include "support/test_host.h"

namespace {

std::string Call(std::string_view example) {
  return "Call('" ORN_SOURCE_DIR "/examples/" + std::string(example) + "', '')";
}

HWND ChildWithText(HWND parent, const wchar_t* text) {
  struct Search {
    const wchar_t* text;
    HWND found = nullptr;
  } search{text};
  EnumChildWindows(
      parent,
      [](HWND child, LPARAM context) {
        auto& search = *reinterpret_cast<Search*>(context);
        wchar_t buffer[64] = {};
        GetWindowTextW(child, buffer, 64);
        if (wcscmp(buffer, search.text) != 0) return TRUE;
        search.found = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

TEST(Examples, ReadXmlAddsUpThePages) {
  ScratchFolder folder;
  ASSERT_TRUE(CopyFileW(L"" ORN_SOURCE_DIR "/examples/books.xml", L"books.xml", TRUE));
  TestHost host;
  EXPECT_EQ(host.Transcript(Call("read_xml.qxt")),
            "Tides and Harbours: 212 pages\nA Year of Soups: 96 pages\nIn all: 308\n");
}

TEST(Examples, ReadXmlWithoutItsFileStopsWithTheReason) {
  ScratchFolder folder;
  TestHost host;
  const RunResult result = host.Run(Call("read_xml.qxt") + "\nEcho('went on')");
  EXPECT_EQ(result.output, "");
  ASSERT_EQ(result.boxes.size(), 1u);
  EXPECT_EQ(result.boxes[0].caption, "Read XML");
  EXPECT_EQ(result.boxes[0].text, "books.xml cannot be read: run this script in the folder that holds it");
}

TEST(Examples, NotepadTypesANoteAndGetsItBack) {
  ScratchFolder folder;
  TestHost host;
  const RunResult result = host.Run(Call("notepad.qxt"));
  EXPECT_EQ(result.error, 0);
  ASSERT_EQ(result.boxes.size(), 1u);
  EXPECT_EQ(result.boxes[0].caption, "Notepad held");
  EXPECT_EQ(result.boxes[0].text, "Hello from ORN!\r\nThis line was typed by a script.");
}

TEST(Examples, DialogControlsShowsTheTourAndCleansUpOnCancel) {
  ScratchFolder folder;
  TestHost host;
  host.ShowDialogs();
  int controls = 0;
  const DialogDriver user([&](DialogDriver& screen) {
    const DrivenDialog tour = screen.Await("A tour of the controls");
    EnumChildWindows(
        tour.Window(), [](HWND, LPARAM count) { return ++*reinterpret_cast<int*>(count), TRUE; },
        reinterpret_cast<LPARAM>(&controls));
    const HWND cancel = ChildWithText(tour.Window(), L"&Cancel");
    ASSERT_NE(cancel, nullptr);
    tour.Close(GetDlgCtrlID(cancel));
  });
  const RunResult result = host.Run(Call("dialog_controls.qxt") + "\nEcho(FileExist(bitmap))");
  EXPECT_EQ(result.error, 0);
  EXPECT_EQ(result.output, "0\n");
  EXPECT_GE(controls, 20);
}

}  // namespace
