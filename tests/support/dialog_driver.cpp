#include "support/dialog_driver.h"

#include <cstdio>

#include "base/number_text.h"
#include "base/paths.h"
#include "base/text.h"

namespace {

constexpr DWORD kPatience = 60000;
constexpr DWORD kPollInterval = 10;

// By message, so that the window's own thread answers, and only between two of its other messages.
std::string TextOfWindow(HWND window) {
  std::wstring text(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0) + 1, L'\0');
  text.resize(SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
  return Narrow(text, CP_UTF8);
}

std::vector<HWND> WindowsOf(DWORD thread) {
  std::vector<HWND> windows;
  const auto collect = [](HWND window, LPARAM list) -> BOOL {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
  };
  EnumThreadWindows(thread, collect, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

bool IsAwaited(HWND window, std::string_view title) {
  if (!IsWindowVisible(window) || !IsWindowEnabled(window)) return false;
  if (title.empty()) return GetClassLongPtrW(window, GCW_ATOM) == reinterpret_cast<ULONG_PTR>(WC_DIALOG);
  return TextOfWindow(window).starts_with(title);
}

}  // namespace

LRESULT DrivenDialog::Send(int id, UINT message, WPARAM wParam, LPARAM lParam) const {
  return SendMessageW(Control(id), message, wParam, lParam);
}

std::string DrivenDialog::Title() const { return TextOfWindow(window_); }

std::string DrivenDialog::Text(int id) const { return TextOfWindow(Control(id)); }

std::vector<std::string> DrivenDialog::Items(int id) const {
  std::vector<std::string> items;
  for (LRESULT row = 0; row < Send(id, LB_GETCOUNT); ++row) {
    std::wstring text(Send(id, LB_GETTEXTLEN, row) + 1, L'\0');
    text.resize(Send(id, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text.data())));
    items.push_back(Narrow(text, CP_UTF8));
  }
  return items;
}

void DrivenDialog::SetText(int id, std::string_view text) const {
  Send(id, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Widen(text, CP_UTF8).c_str()));
}

void DrivenDialog::Press(int id) const {
  SendMessageW(window_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Control(id)));
}

void DrivenDialog::Post(int id) const {
  PostMessageW(window_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Control(id)));
}

void DrivenDialog::Close(int id) const {
  Post(id);
  DialogDriver::WaitUntil([this] { return !IsWindow(window_); }, "a dialog to close");
}

DialogDriver::DialogDriver(std::function<void(DialogDriver&)> steps) : steps_(std::move(steps)) {
  const auto run = [](void* driver) -> DWORD {
    DialogDriver& self = *static_cast<DialogDriver*>(driver);
    self.steps_(self);
    return 0;
  };
  thread_ = CreateThread(nullptr, 0, run, this, 0, nullptr);
}

DialogDriver::~DialogDriver() {
  // The steps may still be sending messages to this thread's windows.
  while (MsgWaitForMultipleObjects(1, &thread_, FALSE, INFINITE, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
  }
  CloseHandle(thread_);
}

DrivenDialog DialogDriver::Await(std::string_view title) const {
  HWND found = nullptr;
  const auto look = [&] {
    for (const HWND window : WindowsOf(watchedThread_)) {
      if (!found && IsAwaited(window, title)) found = window;
    }
    return found != nullptr;
  };
  WaitUntil(look, "the dialog \"" + std::string(title) + '"');
  SendMessageW(found, WM_NULL, 0, 0);
  Sleep(TextToInt(EnvironmentValue(L"ORN_TEST_PAUSE")) * 1000);
  return DrivenDialog(found);
}

void DialogDriver::WaitUntil(const std::function<bool()>& condition, std::string_view what) {
  for (const DWORD start = GetTickCount(); !condition(); Sleep(kPollInterval)) {
    if (GetTickCount() - start < kPatience) continue;
    std::fprintf(stderr, "Waited in vain for %s\n", std::string(what).c_str());
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), 1);
  }
}
