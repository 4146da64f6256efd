// PlayMedia and PlayMidi: command strings of the media control interface.
#include <windows.h>

#include <mmsystem.h>

#include "base/module.h"
#include "base/owners.h"
#include "base/paths.h"
#include "core/diagnostics/boxes.h"
#include "core/diagnostics/modal.h"
#include "core/hooks.h"
#include "core/language/call.h"
#include "core/script/pump.h"

// Each command has a window of its own, whose one data slot tells that the command is done. So a command that runs
// while another is waited for cannot be mistaken for it.
ORN_API LRESULT CALLBACK MyMMNotifyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != MM_MCINOTIFY) return DefWindowProcW(window, message, wParam, lParam);
  SetWindowLongPtrW(window, 0, TRUE);
  return 0;
}

namespace {

constexpr size_t kMaxText = 2049;
constexpr wchar_t kNotifyClass[] = L"qx8wcmmn";

// NOTIFY with a blank after it does not make the script wait.
bool AsksToWait(std::string_view command) {
  constexpr std::string_view kWord = "NOTIFY";
  for (size_t at = command.find(' '); (at = command.find(kWord, at)) != command.npos; ++at) {
    if (!command.substr(at + kWord.size()).starts_with(' ')) return true;
  }
  return false;
}

HWND CreateNotifyWindow(const BDS& bds) {
  const WNDCLASSW type{.lpfnWndProc = MyMMNotifyProc,
                       .cbWndExtra = sizeof(LONG_PTR),
                       .hInstance = EngineModule(),
                       .lpszClassName = kNotifyClass};
  RegisterClassW(&type);
  return CreateWindowExW(0, kNotifyClass, L"Media", WS_CHILD, 0, 0, 0, 0, bds.host.window, nullptr, EngineModule(),
                         bds.host.engine);
}

void AwaitNotice(BDS& bds, HWND window) {
  constexpr DWORD kPause = 20;
  while (IsWindow(window) && !GetWindowLongPtrW(window, 0) && !bds.run.exitRequested) {
    TimedMessageWait(bds, kPause);
    // The pump reads nothing inside a dialog procedure.
    if (MSG notice; PeekMessageW(&notice, window, MM_MCINOTIFY, MM_MCINOTIFY, PM_REMOVE)) DispatchMessageW(&notice);
  }
}

void ReportMediaError(BDS& bds, MCIERROR error) {
  constexpr int kMediaErrorDetail = 997;
  char text[MAXERRORLENGTH];
  if (!mciGetErrorStringA(error, text, sizeof text)) {
    bds.error = Message::PlaySoundsFileNotFound;
    return;
  }
  const bool mayGoOn = bds.errors.mode == ErrorMode::Notify;
  const ModalScope modal(bds, "SystemHand");
  const int button = EngineMessageBox(bds, bds.host.window, text, "PlayMedia Error",
                                      (mayGoOn ? MB_OKCANCEL : MB_OK) | MB_SETFOREGROUND);
  bds.errors.extraCode = kMediaErrorDetail;
  if (!mayGoOn || button != IDOK) bds.error = Message::ReportedInScript;
}

// Returns the device's answer.
std::string SendMediaCommand(BDS& bds, std::string_view text) {
  const std::string command = ToUpper(Truncated(text, kMaxText));
  const bool waits = AsksToWait(command);
  const UniqueWindow window(waits ? CreateNotifyWindow(bds) : nullptr);
  char answer[kMaxText + 1] = {};
  if (waits && !window) {
    bds.error = Message::PlayMediaNotifyWindowCreationFailed;
  } else if (const MCIERROR error = mciSendStringA(command.c_str(), answer, sizeof answer, window.Get())) {
    if (bds.errors.mode != ErrorMode::Off) ReportMediaError(bds, error);
  } else if (waits) {
    AwaitNotice(bds, window.Get());
  }
  return answer;
}

void PlayMedia(Call& call) { call.Return(SendMediaCommand(call.bds, call.Text<char>(1))); }

void PlayMidi(Call& call) {
  BDS& bds = call.bds;
  const auto file = LocateFile(Widen(call.Text<char>(1)));
  if (!file) return call.Fail(Message::PlaySoundsFileNotFound);
  const std::string device = "\"sequencer!" + Narrow(ShortPathName(*file)) + '"';
  if (call.Int(2) != 0) {
    SendMediaCommand(bds, "play " + device);
  } else {
    SendMediaCommand(bds, "open " + device + " alias z6o3r8b5a");
    if (bds.Failed()) return;
    SendMediaCommand(bds, "play z6o3r8b5a notify");
    // Also after a failure: the alias would block every later call.
    SendMediaCommand(bds, "close z6o3r8b5a");
  }
  call.Return(!bds.Failed());
}

const PostingBuiltinGroup kMediaBuiltins = {{Keyword::PlayMedia, PlayMedia}, {Keyword::PlayMidi, PlayMidi}};

}  // namespace
