// The base of tests whose scripts drive fixtures/window_fixture.
#pragma once

#include <gtest/gtest.h>

#include <map>

#include "base/file_io.h"
#include "support/child_process.h"
#include "support/dialog_driver.h"
#include "support/test_host.h"

class DrivenProgramTest : public testing::Test {
 protected:
  struct Case {
    std::string script;
    std::string expected;
  };

  DrivenProgramTest() {
    DialogDriver::WaitUntil([this] { return IsWindowVisible(mainWindow = Window(L"Fixture Main")); }, "the fixture");
    // No retries and no pauses. `main` is the name of the main window.
    host.Run(
        "IntControl(46, 0, 0, 0, 0)\nIntControl(35, 0, 0, 0, 0)\nIntControl(70, 0, 0, 0, 0)\nmain = 'Fixture Main'");
  }

  static HWND Window(const wchar_t* title) { return FindWindowW(nullptr, title); }

  // The text of an expression, or "error N".
  std::string Eval(const std::string& expression) {
    std::string text = host.Transcript("Echo(" + expression + ")");
    if (text.ends_with('\n')) text.pop_back();
    return text;
  }

  void ExpectValues(std::initializer_list<Case> cases) {
    for (const auto& [expression, expected] : cases) EXPECT_EQ(Eval(expression), expected) << expression;
  }

  // Waits for the value, for what the other program does in its own time.
  void ExpectSoon(const std::string& expression, const std::string& expected) {
    EXPECT_EQ(Poll([&] { return Eval(expression); }, expected), expected) << expression;
  }

  // Compares what has been added to one of the program's logs since the last time.
  void ExpectLogged(const std::wstring& log, std::string_view expected) {
    size_t& seen = seen_[log];
    size_t length = 0;
    const auto added = [&] {
      const UniqueHandle file = OpenForReading(log, FILE_SHARE_READ | FILE_SHARE_WRITE);
      std::string text = file ? ReadAll(file.Get()).value_or("").substr(seen) : "";
      length = text.size();
      return text.substr(0, text.find_last_not_of(' ') + 1);
    };
    EXPECT_EQ(Poll(added, expected), expected);
    seen += length;
  }

  // Requests the exit as soon as the engine pumps while the condition holds.
  void StopWhen(std::function<bool()> condition) {
    host.engine->Service(ORN_SERVICE_SET_NOTICES, nullptr, nullptr, ORN_NOTIFY_POLL);
    host.onNotice = [this, condition](const HostCall&) {
      if (condition()) host.engine->Service(ORN_SERVICE_STOP);
      return ORN_STATUS_OK;
    };
  }

  ChildProcess program{L"window_fixture.exe"};
  TestHost host;
  HWND mainWindow = nullptr;

 private:
  static std::string Poll(const std::function<std::string()>& read, std::string_view expected) {
    constexpr ULONGLONG kPatience = 10000;
    for (const ULONGLONG end = GetTickCount64() + kPatience;; Sleep(10)) {
      if (std::string text = read(); text == expected || GetTickCount64() > end) return text;
    }
  }

  std::map<std::wstring, size_t> seen_;
};
