// Plays the user of real dialogs and message boxes, from a second thread, while the test's own thread runs a script:
//
//   host.ShowDialogs();
//   const DialogDriver user([](DialogDriver& screen) {
//     const DrivenDialog ask = screen.Await("Your name");
//     EXPECT_EQ(ask.Text(11), "Name?");
//     ask.SetText(12, "Ada");
//     ask.Close(IDOK);
//   });
//   host.Run(...);
//
// Texts are UTF-8. A wait that times out ends the test program with a failure, since the script would wait for ever.
// With ORN_TEST_PAUSE set to a number of seconds, each dialog is left alone for so long, to be looked at.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class DrivenDialog {
 public:
  static constexpr int kMessageBoxText = 0xFFFF;

  explicit DrivenDialog(HWND window) : window_(window) {}

  HWND Window() const { return window_; }
  HWND Control(int id) const { return GetDlgItem(window_, id); }
  LRESULT Send(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

  std::string Title() const;
  std::string Text(int id) const;
  // The rows of a list box.
  std::vector<std::string> Items(int id) const;
  bool IsEnabled(int id) const { return IsWindowEnabled(Control(id)); }
  bool IsVisible(int id) const { return IsWindowVisible(Control(id)); }

  void SetText(int id, std::string_view text) const;
  // Presses a button and waits until the dialog has dealt with it.
  void Press(int id) const;
  // Presses a button without waiting, for one that opens another dialog.
  void Post(int id) const;
  // Presses a button and waits until the dialog is gone.
  void Close(int id) const;

 private:
  HWND window_;
};

class DialogDriver {
 public:
  // Starts the steps. They watch the windows of the thread that makes the driver.
  explicit DialogDriver(std::function<void(DialogDriver&)> steps);
  DialogDriver(const DialogDriver&) = delete;
  // Waits for the steps to end.
  ~DialogDriver();

  // The visible, enabled window whose title begins so, once it has been set up. The empty title takes any dialog.
  DrivenDialog Await(std::string_view title = {}) const;

  static void WaitUntil(const std::function<bool()>& condition, std::string_view what);

 private:
  std::function<void(DialogDriver&)> steps_;
  DWORD watchedThread_ = GetCurrentThreadId();
  HANDLE thread_;
};
