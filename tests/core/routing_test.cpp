// Every function row of the keyword table reaches a handler: a call of each, with its required arguments, must end in
// anything but 3046. The arguments name nothing that exists, so that each handler fails or does nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include "support/import_patch.h"
#include "support/test_host.h"

namespace {

constexpr int kFunctionNotDefined = 3046;

struct FunctionRow {
  std::string spelling;
  std::string codes;  // one letter per argument, "|" before the optional ones; "own" for a row that reads its own
};

std::vector<FunctionRow> FunctionRows() {
  std::ifstream file(ORN_SOURCE_DIR "/src/core/language/keywords.def");
  std::stringstream text;
  text << file.rdbuf();
  const std::string table = text.str();
  const std::regex row(R"re(ORN_KEYWORD\(\w+, "([^"]+)", (?:Function\("([^"]*)"\)|(OwnArguments)\(\)))re");
  std::vector<FunctionRow> rows;
  for (std::sregex_iterator match(table.begin(), table.end(), row), end; match != end; ++match) {
    rows.push_back({(*match)[1], (*match)[3].matched ? "own" : (*match)[2].str()});
  }
  return rows;
}

// An argument for each type letter that names no window, file, program, key, format or request.
std::string Arguments(const std::string& codes) {
  if (codes == "own") return "'~none~'";
  std::string arguments;
  for (const char code : codes) {
    if (code == '|') break;
    if (!arguments.empty()) arguments += ", ";
    arguments += code == 'i' || code == 'f' ? "-987654" : code == 'r' ? "ArrDimension(1)" : "'~none~'";
  }
  return arguments;
}

// The rows whose required arguments alone would wait or act: what they get in place of the usual ones.
const std::map<std::string, std::string> kSpecialCalls = {
    {"delay", "0"},
    {"display", "0, '~none~', '~none~'"},
    {"timedelay", "0"},
    {"timewait", "'1990:01:01:00:00:00'"},
    {"terminate", "0, '~none~', '~none~'"},
    {"winwaitexist", "'~none~', 0"},
    {"waitforkey", "'+', '+', '+', '+', '+'"},
    {"waitforkeyex", "'+', 0"},
    {"winwaitchild", "'~none~', '~none~', 0"},
};

BOOL WINAPI Refused(...) {
  SetLastError(ERROR_ACCESS_DENIED);
  return FALSE;
}

// Dismisses every window that a dialog built-in opens on the test's thread, until it is destroyed.
class DialogCloser {
 public:
  DialogCloser() : watched_(GetCurrentThreadId()), done_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    thread_ = std::thread([this] { Watch(); });
  }
  ~DialogCloser() {
    SetEvent(done_);
    thread_.join();
    CloseHandle(done_);
  }

 private:
  void Watch() {
    // The dialogs are modal, so nothing tells this thread that one has opened: it looks again and again.
    do {
      EnumThreadWindows(
          watched_,
          [](HWND window, LPARAM) {
            if (IsWindowVisible(window) && IsWindowEnabled(window)) {
              PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
              PostMessageW(window, WM_CLOSE, 0, 0);
            }
            return TRUE;
          },
          0);
    } while (WaitForSingleObject(done_, kPollInterval) == WAIT_TIMEOUT);
  }

  static constexpr DWORD kPollInterval = 50;

  DWORD watched_;
  HANDLE done_;
  std::thread thread_;
};

TEST(Routing, EveryFunctionRowReachesAHandler) {
  const ImportPatch exit("ExitWindowsEx", Refused), clock("SetLocalTime", Refused),
      power("SetSystemPowerState", Refused), rename("SetComputerNameExW", Refused);
  const DialogCloser closer;
  const std::vector<FunctionRow> rows = FunctionRows();
  ASSERT_EQ(rows.size(), 479u);

  std::vector<std::string> undefined;
  for (const FunctionRow& row : rows) {
    if (row.spelling == "?oleobject") continue;  // the member call of an object, which has no name of its own
    const auto special = kSpecialCalls.find(row.spelling);
    const std::string call =
        row.spelling + "(" + (special != kSpecialCalls.end() ? special->second : Arguments(row.codes)) + ")";
    TestHost host;
    // Window lookups give up at once.
    if (host.Run("IntControl(46, 0, 0, 0, 0)\nx = " + call).error == kFunctionNotDefined) {
      undefined.push_back(row.spelling);
    }
  }
  EXPECT_EQ(undefined, (std::vector<std::string>{"?ddeserver", "uacprotecteddirectory"}));
}

}  // namespace
